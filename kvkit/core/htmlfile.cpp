#include "htmlfile.h"

#include "boundedfile.h"
#include "layoutlimits.h"

#include <QDir>
#include <QSet>
#include <QTextCodec>

namespace {

// The elements that Qt's rich text reader knows.
bool isKnownElement(QString const& name)
{
    static QSet<QString> const elements = [] {
        QSet<QString> names;
        char const* const known[] = { "a", "address", "b", "big", "blockquote", "body", "br", "caption",
            "center", "cite", "code", "dd", "dfn", "div", "dl", "dt", "em", "font", "h1", "h2", "h3", "h4",
            "h5", "h6", "head", "hr", "html", "i", "img", "kbd", "li", "link", "meta", "nobr", "ol", "p",
            "pre", "qt", "s", "samp", "script", "small", "span", "strong", "style", "sub", "sup", "table",
            "tbody", "td", "tfoot", "th", "thead", "title", "tr", "tt", "u", "ul", "var" };
        for (char const* element : known)
            names.insert(QLatin1String(element));
        return names;
    }();
    return elements.contains(name.toLower());
}

int skipSpaces(QString const& text, int from)
{
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    return from;
}

// Whether the tag that starts at `open` ('<', its '>' at `close`) names a known element:
// "<name", "< name", "<!name", "<name attributes>" or "<name/>".
bool isKnownTag(QString const& text, int open, int close)
{
    QString name;
    for (int i = open + 1; i < close; ++i) {
        QChar const c = text.at(i);
        if (c.isLetterOrNumber()) {
            name += c;
            continue;
        }
        if (!name.isEmpty() && (c.isSpace() || (c == QLatin1Char('/') && i + 1 == close)))
            break;
        if (!c.isSpace() && (!name.isEmpty() || c != QLatin1Char('!')))
            return false;
    }
    return isKnownElement(name);
}

// Whether `text` reads as HTML rather than plain text, told as Qt's rich text widgets tell it:
// by a document type, by "&lt;" or by a known element's tag before the first line break, after
// an optional XML declaration. Written here because Qt's own test lives in Qt Gui.
bool mightBeHtml(QString const& text)
{
    int start = skipSpaces(text, 0);
    if (text.midRef(start, 5) == QLatin1String("<?xml")) {
        int const end = text.indexOf(QLatin1String("?>"), start);
        start = skipSpaces(text, end < 0 ? text.size() : end + 2);
    }
    if (text.midRef(start, 5).compare(QLatin1String("<!doc"), Qt::CaseInsensitive) == 0)
        return true;
    for (int i = start; i < text.size() && text.at(i) != QLatin1Char('\n'); ++i) {
        if (text.at(i) == QLatin1Char('&') && text.midRef(i + 1, 3) == QLatin1String("lt;"))
            return true;
        if (text.at(i) == QLatin1Char('<')) {
            int const close = text.indexOf(QLatin1Char('>'), i);
            return close >= 0 && isKnownTag(text, i, close);
        }
    }
    return false;
}

QString documentText(QByteArray const& bytes)
{
    if (bytes.isNull())
        return QString();
    // Without a byte-order mark or a charset declaration the text is taken as UTF-8: Latin-1,
    // the usual fallback, cannot hold the Cyrillic documents of this system.
    QTextCodec* const codec = QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("UTF-8"));
    QString const text = codec->toUnicode(bytes);
    return documentRefusal(text) == DocumentRefusal::None ? text : QString();
}

} // namespace

DocumentRefusal documentRefusal(QString const& text)
{
    if (!mightBeHtml(text))
        return DocumentRefusal::NoMarkup;
    return fitsLayoutLimits(text) ? DocumentRefusal::None : DocumentRefusal::TooComplex;
}

QString readHTML(QString const& fileName)
{
    return documentText(readBoundedFile(fileName, MaxDocumentFileSize));
}

QString readHTML(QDir const& folder, QString const& name)
{
    return documentText(readFileInside(folder, name, MaxDocumentFileSize));
}

bool readsAsDocument(QByteArray const& bytes)
{
    return !documentText(bytes).isEmpty();
}
