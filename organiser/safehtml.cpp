/*
 * Rewrites HTML in one pass from left to right. Text is copied as it stands, while tags are never
 * copied: a kept element is written anew from its bare name, which is how attributes get lost. A
 * stack of open elements lets end tags, and the end of the input, close what is still open in the
 * right order. While a hidden element is open, text and tags are skipped until its end tag.
 */
#include "safehtml.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace {

// An element missing here loses its tags but not its text, unless it is in hiddenElements. Names
// must be in lower case, as tagName gives them.
QSet<QString> const keptElements { QStringLiteral("p"), QStringLiteral("br"), QStringLiteral("hr"),
    QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
    QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ol"), QStringLiteral("ul"),
    QStringLiteral("li"), QStringLiteral("dl"), QStringLiteral("dt"), QStringLiteral("dd"),
    QStringLiteral("b"), QStringLiteral("strong"), QStringLiteral("i"), QStringLiteral("em"),
    QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"), QStringLiteral("sub"),
    QStringLiteral("sup"), QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("code"),
    QStringLiteral("tt"), QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
    QStringLiteral("tfoot"), QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th"),
    QStringLiteral("caption"), QStringLiteral("div"), QStringLiteral("small"), QStringLiteral("big"),
    QStringLiteral("cite") };
// Elements whose contents are no text of the document, or could run or fetch something.
QSet<QString> const hiddenElements { QStringLiteral("head"), QStringLiteral("title"),
    QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("template"), QStringLiteral("iframe"),
    QStringLiteral("object"), QStringLiteral("embed"), QStringLiteral("noscript"), QStringLiteral("svg"),
    QStringLiteral("math"), QStringLiteral("textarea"), QStringLiteral("select"), QStringLiteral("frameset"),
    QStringLiteral("applet") };
// Elements with no end tag. They never go on the stack, since nothing would take them off again
// before an outer element closes. Those also in keptElements, br and hr, are written; the others,
// such as img, vanish.
QSet<QString> const voidElements { QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"),
    QStringLiteral("meta"), QStringLiteral("link"), QStringLiteral("input"), QStringLiteral("base"),
    QStringLiteral("col"), QStringLiteral("area"), QStringLiteral("wbr"), QStringLiteral("source") };

// One entry of the stack, kept for elements that are not written as well, so that their end tags
// find a partner.
struct OpenElement {
    QString name;
    // The inline elements that its style stands for, opened after it.
    QStringList styleElements;
};

// Takes the text between the angle brackets: "/P" gives "p", "br/" gives "br", and "!DOCTYPE html"
// gives an empty name, on which the caller drops the tag.
QString tagName(QString const& tag)
{
    int const start = tag.startsWith(QLatin1Char('/')) ? 1 : 0;
    int end = start;
    while (end < tag.size() && tag.at(end).isLetterOrNumber())
        ++end;
    return tag.mid(start, end - start).toLower();
}

// <b>, <i> and <u> for the bold, italic and underline of a tag's style attribute.
QStringList styleElementsOf(QString const& tag)
{
    static QRegularExpression const styleAttribute(
        QStringLiteral("\\sstyle\\s*=\\s*(\"[^\"]*\"|'[^']*')"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch const match = styleAttribute.match(tag);
    if (!match.hasMatch())
        return {};
    // Lower case and no spaces, so that "Font-Weight: 600" meets the pattern "font-weight:600".
    // The weights 600 to 900 count as bold.
    QString const style = match.captured(1).toLower().remove(QLatin1Char(' '));
    QStringList elements;
    if (style.contains(QRegularExpression(QStringLiteral("font-weight:(bold|[6-9]00)"))))
        elements << QStringLiteral("b");
    if (style.contains(QStringLiteral("font-style:italic")))
        elements << QStringLiteral("i");
    // The pattern stops at a semicolon, so an "underline" in a later declaration does not count.
    if (style.contains(QRegularExpression(QStringLiteral("text-decoration:[^;]*underline"))))
        elements << QStringLiteral("u");
    return elements;
}

QString opening(QString const& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

QString closing(QString const& name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// Serves one document: run does not clear the output it appends to, so a new object is needed for
// each call.
class Sanitizer {
public:
    QString run(QString const& html)
    {
        int i = 0;
        while (i < html.size()) {
            int const open = html.indexOf(QLatin1Char('<'), i);
            int const textEnd = open < 0 ? html.size() : open;
            // Text is not escaped again, as it is already HTML: an "&lt;" in the source must stay
            // "&lt;".
            if (m_hiddenUntil.isEmpty())
                m_out += html.midRef(i, textEnd - i);
            if (open < 0)
                break;
            i = takeMarkup(html, open);
        }
        // Elements the source never closed are closed here, so they cannot spill over into the
        // page around the result.
        while (!m_open.isEmpty())
            closeTop();
        return m_out;
    }

private:
    // Past the comment, declaration or tag at `open`.
    int takeMarkup(QString const& html, int open)
    {
        // Comments are tested before tags because they may contain '>': "<!-- a > b -->" must end
        // at "-->", not at the first '>'. A comment without an end swallows the rest of the input.
        if (html.midRef(open, 4) == QLatin1String("<!--")) {
            int const end = html.indexOf(QLatin1String("-->"), open + 4);
            return end < 0 ? html.size() : end + 3;
        }
        int const close = html.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) {
            // A '<' that opens nothing is text.
            if (m_hiddenUntil.isEmpty())
                m_out += QString(html.mid(open)).toHtmlEscaped();
            return html.size();
        }
        QString const tag = html.mid(open + 1, close - open - 1);
        QString const name = tagName(tag);
        if (!name.isEmpty())
            takeTag(tag, name);
        return close + 1;
    }

    void takeTag(QString const& tag, QString const& name)
    {
        bool const isClosing = tag.startsWith(QLatin1Char('/'));
        // Must come first: inside a hidden element only its own end tag has a meaning, and any
        // other tag is part of what is left out.
        if (!m_hiddenUntil.isEmpty()) {
            if (isClosing && name == m_hiddenUntil)
                m_hiddenUntil.clear();
            return;
        }
        if (isClosing) {
            closeUpTo(name);
            return;
        }
        if (hiddenElements.contains(name)) {
            if (!tag.endsWith(QLatin1Char('/')))
                m_hiddenUntil = name;
            return;
        }
        if (voidElements.contains(name)) {
            if (keptElements.contains(name))
                m_out += opening(name);
            return;
        }
        // For a span with the style "font-weight:600" nothing is written for the span itself, only
        // <b>, and </b> follows at its end tag.
        OpenElement element { name, styleElementsOf(tag) };
        if (keptElements.contains(name))
            m_out += opening(name);
        for (QString const& inner : qAsConst(element.styleElements))
            m_out += opening(inner);
        // Pushed even when no tag was written, as the end tag must still close the style elements.
        m_open.append(element);
    }

    // An end tag closes the elements opened after its own; one with no open element is dropped.
    void closeUpTo(QString const& name)
    {
        // Searches from the innermost element outwards, so nested elements of one name close the
        // nearest first.
        auto const found = std::find_if(m_open.crbegin(), m_open.crend(),
            [&name](OpenElement const& element) { return element.name == name; });
        if (found == m_open.crend())
            return;
        // With p, b and i open, </b> finds b one step from the top: depth is 1, two elements are
        // closed, i and then b, and p stays open.
        int const depth = int(std::distance(m_open.crbegin(), found));
        for (int k = 0; k <= depth; ++k)
            closeTop();
    }

    // The stack must not be empty. Style elements were opened after the element, so they close
    // before it and in reverse: b, i gives </i></b>.
    void closeTop()
    {
        OpenElement const element = m_open.takeLast();
        for (int k = element.styleElements.size() - 1; k >= 0; --k)
            m_out += closing(element.styleElements.at(k));
        if (keptElements.contains(element.name))
            m_out += closing(element.name);
    }

    QString m_out;
    QVector<OpenElement> m_open;
    // The name of the hidden element being skipped; empty while text is being written.
    QString m_hiddenUntil;
};

} // namespace

QString sanitizedHtml(QString const& html)
{
    return Sanitizer().run(html);
}
