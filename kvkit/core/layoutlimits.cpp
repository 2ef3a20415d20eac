#include "layoutlimits.h"

#include <QSet>
#include <QStringList>
#include <QVector>

namespace {

QSet<QString> namesOf(QString const& names)
{
    QStringList const list = names.split(QLatin1Char(' '));
    return QSet<QString>(list.begin(), list.end());
}

// Empty elements, and those that Qt closes by the next of their kind or the end of their parent.
// Others left open do nest, "html", "body" and "option" included.
QSet<QString> const notNesting
    = namesOf(QStringLiteral("area base br col embed hr img input link meta param source track wbr "
                             "p li dt dd tr td th thead tbody tfoot caption"));

QString const table = QStringLiteral("table");
QString const listItem = QStringLiteral("li");

bool isList(QString const& name)
{
    return name == QLatin1String("ul") || name == QLatin1String("ol");
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char(':') || c == QLatin1Char('-') || c == QLatin1Char('_');
}

struct Tag {
    QString name;
    bool isEnd = false;
    bool isEmpty = false;
};

// Reads the tag that starts at the '<' at `pos` and moves `pos` past it. A '<' that opens no tag
// (a comment, a declaration, a lone '<' in the text) gives an empty name.
Tag readTag(QString const& html, int& pos)
{
    Tag tag;
    int const size = html.size();
    if (html.midRef(pos, 4) == QLatin1String("<!--")) {
        int const end = html.indexOf(QLatin1String("-->"), pos + 4);
        pos = end < 0 ? size : end + 3;
        return tag;
    }
    int i = pos + 1;
    if (i < size && html.at(i) == QLatin1Char('/')) {
        tag.isEnd = true;
        ++i;
    }
    int const nameStart = i;
    while (i < size && isNameCharacter(html.at(i)))
        ++i;
    if (i == nameStart || !html.at(nameStart).isLetter()) {
        pos = nameStart;
        return tag;
    }
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    // A quoted attribute value may hold '>'.
    while (i < size && html.at(i) != QLatin1Char('>')) {
        QChar const c = html.at(i++);
        if (c != QLatin1Char('='))
            continue;
        while (i < size && html.at(i).isSpace())
            ++i;
        if (i < size && (html.at(i) == QLatin1Char('"') || html.at(i) == QLatin1Char('\''))) {
            int const close = html.indexOf(html.at(i), i + 1);
            i = close < 0 ? size : close + 1;
        }
    }
    tag.isEmpty = i > 0 && i < size && html.at(i - 1) == QLatin1Char('/');
    pos = qMin(i + 1, size);
    return tag;
}

struct OpenElement {
    QString name;
    int items = 0;
};

class Shape {
public:
    // False as soon as the document goes beyond a limit.
    bool take(Tag const& tag)
    {
        if (tag.isEnd) {
            close(tag.name);
            return true;
        }
        if (++elements > MaxDocumentElements)
            return false;
        if (tag.name == listItem)
            return ++currentListItems() <= MaxListItems;
        if (tag.isEmpty || notNesting.contains(tag.name))
            return true;
        open.append(OpenElement { tag.name });
        if (tag.name == table)
            ++tables;
        return open.size() <= MaxElementNesting && tables <= MaxTableNesting;
    }

private:
    void close(QString const& name)
    {
        int index = open.size() - 1;
        while (index >= 0 && open.at(index).name != name)
            --index;
        while (index >= 0 && open.size() > index) {
            if (open.last().name == table)
                --tables;
            open.removeLast();
        }
    }

    int& currentListItems()
    {
        for (int index = open.size() - 1; index >= 0; --index)
            if (isList(open.at(index).name))
                return open[index].items;
        return looseItems;
    }

    QVector<OpenElement> open;
    int elements = 0;
    int tables = 0;
    int looseItems = 0;
};

} // namespace

bool fitsLayoutLimits(QString const& html)
{
    Shape shape;
    int pos = 0;
    while ((pos = html.indexOf(QLatin1Char('<'), pos)) >= 0) {
        Tag const tag = readTag(html, pos);
        if (tag.name.isEmpty())
            continue;
        if (!shape.take(tag))
            return false;
        // Style sheets and scripts are text to the layout, whatever '<' they hold.
        if (!tag.isEnd && !tag.isEmpty
            && (tag.name == QLatin1String("style") || tag.name == QLatin1String("script"))) {
            int const end = html.indexOf(QStringLiteral("</") + tag.name, pos, Qt::CaseInsensitive);
            pos = end < 0 ? html.size() : end;
        }
    }
    return true;
}
