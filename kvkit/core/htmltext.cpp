/*
 * Reduces HTML to readable text in one pass from left to right, without building a tree.
 * plainTextOfHtml cuts the input into comments, tags, references and runs of text, and passes what
 * is visible to a TextCollector, which settles spaces and line ends. While hiddenUntil holds an
 * element name, everything up to that element's closing tag is dropped. Malformed input is never
 * reported: an unknown reference stays as written, and an unclosed comment or tag ends the text.
 */
#include "htmltext.h"

#include <QHash>
#include <QStringList>
#include <QTextCodec>

namespace {

// Elements whose content is never shown as text.
QStringList const hiddenElements { QStringLiteral("head"), QStringLiteral("script"), QStringLiteral("style"),
    QStringLiteral("title"), QStringLiteral("template") };
// Elements that start a new line of their own.
QStringList const blockElements { QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("br"),
    QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("h1"), QStringLiteral("h2"),
    QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
    QStringLiteral("table"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("blockquote"),
    QStringLiteral("pre"), QStringLiteral("hr") };

// Lookup is case-sensitive: "&amp;" resolves, while "&AMP;" stays in the text as it is.
QHash<QString, QChar> const namedReferences {
    { QStringLiteral("lt"), QLatin1Char('<') },
    { QStringLiteral("gt"), QLatin1Char('>') },
    { QStringLiteral("amp"), QLatin1Char('&') },
    { QStringLiteral("quot"), QLatin1Char('"') },
    { QStringLiteral("apos"), QLatin1Char('\'') },
    { QStringLiteral("nbsp"), QChar(0x00a0) },
    { QStringLiteral("laquo"), QChar(0x00ab) },
    { QStringLiteral("raquo"), QChar(0x00bb) },
    { QStringLiteral("mdash"), QChar(0x2014) },
    { QStringLiteral("ndash"), QChar(0x2013) },
    { QStringLiteral("hellip"), QChar(0x2026) },
    { QStringLiteral("copy"), QChar(0x00a9) },
};

// Counted without the '&' and ';', so "&hellip;" has 6. The bound keeps a loose '&' from pairing
// with a semicolon far along in the text.
int const longestReference = 10;

// The element name of a tag's text ("p" of "<p style=...>", "p" of "</p>"), in lower case.
QString tagName(QString const& tag)
{
    // "br/" gives "br". "!DOCTYPE html" gives an empty name, as '!' is no letter, and so matches
    // none of the element lists.
    int start = tag.startsWith(QLatin1Char('/')) ? 1 : 0;
    int end = start;
    while (end < tag.size() && (tag.at(end).isLetterOrNumber()))
        ++end;
    return tag.mid(start, end - start).toLower();
}

// The character of a reference such as "amp" or "#1055" or "#x41"; null when it is none.
QString resolveReference(QString const& name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#x41" is read as hexadecimal 41, giving 'A'; "#1055" is read as decimal, giving 'П'.
        uint const code
            = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        // Zero, values above the Unicode range and lone surrogates are no characters; the null
        // result makes the caller keep the source text.
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return QString();
        return QString::fromUcs4(&code, 1);
    }
    auto const found = namedReferences.constFind(name);
    return found == namedReferences.constEnd() ? QString() : QString(*found);
}

// White space is held back in pendingSpace until something visible follows, so a run of it shrinks
// to one space even across tags: "a <b> b" gives "a b". A line break discards the held space.
class TextCollector {
public:
    void addText(QString const& text)
    {
        for (QChar const c : text) {
            if (c.isSpace() && c != QChar(0x00a0)) {
                pendingSpace = !atLineStart();
            } else {
                if (pendingSpace)
                    result.append(QLatin1Char(' '));
                pendingSpace = false;
                // A no-break space typed directly becomes a plain space but is written at once, so
                // several in a row all stay.
                result.append(c == QChar(0x00a0) ? QChar(QLatin1Char(' ')) : c);
            }
        }
    }
    // For text that is already resolved: it is appended unchanged, without the white space
    // handling of addText, so "&nbsp;" keeps its U+00A0 within a line.
    void addCharacter(QString const& text)
    {
        if (pendingSpace)
            result.append(QLatin1Char(' '));
        pendingSpace = false;
        result.append(text);
    }
    // A paragraph's end and the next one's start make one line end, not two.
    void breakLine()
    {
        pendingSpace = false;
        if (!atLineStart())
            result.append(QLatin1Char('\n'));
    }
    QString text() const
    {
        QStringList lines;
        for (QString const& line : result.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        return lines.join(QLatin1Char('\n'));
    }

private:
    bool atLineStart() const { return result.isEmpty() || result.endsWith(QLatin1Char('\n')); }

    QString result;
    bool pendingSpace = false;
};

} // namespace

QString decodeHtml(QByteArray const& bytes)
{
    QTextCodec* const codec = QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("UTF-8"));
    return codec->toUnicode(bytes);
}

QString plainTextOfHtml(QString const& html)
{
    TextCollector collector;
    QString hiddenUntil;
    int i = 0;
    while (i < html.size()) {
        QChar const c = html.at(i);
        if (c == QLatin1Char('<')) {
            if (html.midRef(i, 4) == QLatin1String("<!--")) {
                // Comments are handled before tags because they may hold '>', which would end a
                // tag too early.
                int const end = html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? html.size() : end + 3;
                continue;
            }
            int const end = html.indexOf(QLatin1Char('>'), i + 1);
            if (end < 0)
                break;
            QString const tag = html.mid(i + 1, end - i - 1);
            i = end + 1;
            QString const name = tagName(tag);
            bool const closing = tag.startsWith(QLatin1Char('/'));
            // Only the closing tag of the element that began the hiding ends it. In
            // "<head><title>x</title></head>" the name stays "head" throughout, so "</title>" does
            // not reveal the rest of the head.
            if (!hiddenUntil.isEmpty()) {
                if (closing && name == hiddenUntil)
                    hiddenUntil.clear();
                continue;
            }
            // A tag written as "<script/>" has no content to hide. Closing tags of block elements
            // break the line too, so "<p>a</p>b" gives two lines.
            if (!closing && hiddenElements.contains(name) && !tag.endsWith(QLatin1Char('/')))
                hiddenUntil = name;
            else if (blockElements.contains(name))
                collector.breakLine();
            // A list item keeps its bullet, or a list would read as loose lines.
            if (hiddenUntil.isEmpty() && !closing && name == QLatin1String("li"))
                collector.addCharacter(QStringLiteral("• "));
            continue;
        }
        if (!hiddenUntil.isEmpty()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('&')) {
            int const end = html.indexOf(QLatin1Char(';'), i + 1);
            // The first test turns away both "&;" and a missing semicolon, for which indexOf gives
            // -1.
            if (end > i + 1 && end - i - 1 <= longestReference) {
                QString const character = resolveReference(html.mid(i + 1, end - i - 1));
                if (!character.isNull()) {
                    collector.addCharacter(character);
                    i = end + 1;
                    continue;
                }
            }
        }
        int next = i;
        while (next < html.size() && html.at(next) != QLatin1Char('<') && html.at(next) != QLatin1Char('&'))
            ++next;
        // An '&' that did not resolve stops the loop above at once. Taking it as one plain
        // character keeps the scan moving: "R&D" is added as "R", "&" and "D".
        if (next == i)
            next = i + 1;
        collector.addText(html.mid(i, next - i));
        i = next;
    }
    return collector.text();
}

bool htmlShowsSomething(QString const& html)
{
    if (!plainTextOfHtml(html).isEmpty())
        return true;
    // A document holding only pictures has no text but still counts as showing something.
    return html.contains(QLatin1String("<img"), Qt::CaseInsensitive);
}
