/*
 * Turns the bytes of a CSV file into learners' names: the bytes are decoded, the separator is told
 * from the header row, the text is split into rows, the header picks the name columns, and each
 * later row with a name becomes an entry, with a problem text if it cannot be taken. read() puts a
 * size-bounded file read in front of fromBytes(), which does the rest. Failures come back as texts
 * in the list and its entries.
 */
#include "classlist.h"

#include "boundedfile.h"
#include "recordcheck.h"
#include "trainingtexts.h"
#include "validators.h"

#include <QHash>
#include <QTextCodec>

namespace {

QString const utf8Name = QStringLiteral("UTF-8");
QString const cp1251Name = QStringLiteral("windows-1251");
QString const emptyFileText = QStringLiteral("в файле нет ни одной строки с именем");

QString const repeatedText = QStringLiteral("повторяет строку %1");

// The header cell for comparison: trimmed, lower case, "ё" as "е".
QString headerKey(QString const& cell)
{
    return cell.trimmed().toLower().replace(QStringLiteral("ё"), QStringLiteral("е"));
}

QString decode(QByteArray const& bytes, QString& encodingName)
{
    QTextCodec* const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // One invalid sequence is enough to reread all the bytes as windows-1251; a file of plain
    // ASCII counts as UTF-8.
    if (state.invalidChars == 0) {
        encodingName = utf8Name;
    } else {
        // What a spreadsheet on a Russian Windows saves as "CSV" when not told to use UTF-8.
        encodingName = cp1251Name;
        text = QTextCodec::codecForName("windows-1251")->toUnicode(bytes);
    }
    // A byte-order mark left here would stick to the first header cell and keep it from matching a
    // known column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The separator that splits the header row more often; ";" when neither does.
QChar separatorOf(QString const& text)
{
    // Separators inside quotes do not count: the header "Фамилия, имя";Класс gives one semicolon
    // and no comma, so ";" is chosen. A doubled quote flips the flag twice and leaves it as it
    // was.
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (QChar const c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
    }
    return commas > semicolons ? QLatin1Char(',') : QLatin1Char(';');
}

// The rows of the CSV text: quoted fields may hold the separator, line breaks and doubled quotes.
QList<QStringList> rowsOf(QString const& text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    auto endRow = [&rows, &row, &field] {
        row.append(field);
        rows.append(row);
        row.clear();
        field.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        // Inside quotes a doubled quote gives one quote and its second half is skipped, while a
        // single one ends the quoted part: "a""b" becomes a"b.
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            // A carriage return outside quotes is dropped below, so a CRLF pair ends one row, not
            // two.
            endRow();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // Keeps a last row that has no line break after it, without adding an empty row when the text
    // ends with one. Blank lines in between do stay as rows, which keeps the row numbers right.
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

// Which columns make the name: the surname and first name columns, or one column of the whole name.
struct NameColumns {
    // Both are -1 or both are set; nameOf() relies on this and tests the surname alone.
    int surname = -1;
    int firstName = -1;
    int whole = 0;
};

NameColumns nameColumnsOf(QStringList const& header)
{
    static QStringList const wholeNameKeys { QStringLiteral("фио"), QStringLiteral("ученик"),
        QStringLiteral("фамилия и имя"), QStringLiteral("фамилия, имя"), QStringLiteral("имя пользователя") };
    NameColumns columns;
    int whole = -1;
    for (int i = 0; i < header.size(); ++i) {
        QString const key = headerKey(header.at(i));
        if (key == QStringLiteral("фамилия"))
            columns.surname = i;
        else if (key == QStringLiteral("имя"))
            columns.firstName = i;
        else if (whole < 0 && wholeNameKeys.contains(key))
            whole = i;
    }
    // One half of the pair is not enough: with the header Фамилия;Класс;ФИО the surname column is
    // dropped and column 2 is used whole. With no known heading the first column is used.
    if (columns.surname < 0 || columns.firstName < 0) {
        columns.surname = columns.firstName = -1;
        columns.whole = whole < 0 ? 0 : whole;
    }
    return columns;
}

// Spaces inside a name as one, none around it, as the login form makes "Фамилия Имя".
QString nameOf(QStringList const& row, NameColumns const& columns)
{
    // value() gives an empty string for a row shorter than the header, so short rows need no
    // check.
    if (columns.surname < 0)
        return row.value(columns.whole).simplified();
    QString const surname = row.value(columns.surname).simplified();
    QString const firstName = row.value(columns.firstName).simplified();
    // With one part missing the other stands alone, without a stray space; with both missing the
    // result is empty and fromBytes() skips the row.
    if (surname.isEmpty() || firstName.isEmpty())
        return surname + firstName;
    return surname + QLatin1Char(' ') + firstName;
}

} // namespace

ClassList ClassList::read(QString const& path)
{
    FileRefusal refusal = FileRefusal::None;
    QByteArray const bytes = readBoundedFile(path, maxFileSize, refusal);
    // Only a null array counts as a refusal; an empty one goes on to fromBytes(), which reports
    // that there are no names.
    if (bytes.isNull()) {
        ClassList list;
        list.error = fileRefusalText(refusal, maxFileSize);
        return list;
    }
    return fromBytes(bytes);
}

ClassList ClassList::fromBytes(QByteArray const& bytes)
{
    ClassList list;
    QString const text = decode(bytes, list.encodingName);
    list.separator = separatorOf(text);
    QList<QStringList> const rows = rowsOf(text, list.separator);
    if (!rows.isEmpty())
        list.header = rows.first();
    NameColumns const columns = nameColumnsOf(list.header);
    // Holds accepted names only, each with its first row: the same name in rows 2, 4 and 5 makes
    // both 4 and 5 point to row 2. The comparison is case-sensitive.
    QHash<QString, int> firstRows;
    for (int i = 1; i < rows.size(); ++i) {
        Entry entry;
        entry.row = i + 1;
        entry.name = nameOf(rows.at(i), columns);
        if (entry.name.isEmpty())
            continue;
        if (!isPlainFolderName(entry.name))
            entry.problem = TrainingTexts::notAFolderNameText();
        else if (firstRows.contains(entry.name))
            entry.problem = repeatedText.arg(firstRows.value(entry.name));
        else
            firstRows.insert(entry.name, entry.row);
        list.entries.append(entry);
    }
    // Rejected rows are entries too, so a list where every name was refused has no error here, yet
    // acceptedNames() is empty.
    if (list.entries.isEmpty())
        list.error = emptyFileText;
    return list;
}

QStringList ClassList::acceptedNames() const
{
    QStringList names;
    for (Entry const& entry : entries)
        if (entry.problem.isEmpty())
            names.append(entry.name);
    return names;
}

int ClassList::rejectedCount() const
{
    return entries.size() - acceptedNames().size();
}
