/*
 * Checks how a class list in a CSV file is read into names. Each row of a data table holds the
 * bytes of a file and the expected outcome; the test writes the bytes to a temporary file and
 * passes it to ClassList::read(). One test compares encoding, separator, accepted names and
 * rejected rows, the other the error given when no name is found.
 */
#include "training/classlist.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

namespace {

// Gives one byte per Cyrillic letter, where UTF-8 takes two.
QByteArray inWindows1251(QString const& text)
{
    return QTextCodec::codecForName("windows-1251")->fromUnicode(text);
}

// "row: name — problem" for every entry left out.
QStringList rejectedOf(ClassList const& list)
{
    QStringList rejected;
    // The row number is filled in first, then name and problem in one arg() call, so a "%3" inside
    // a name would not be taken for a place marker.
    for (ClassList::Entry const& entry : list.entries)
        if (!entry.problem.isEmpty())
            rejected.append(QStringLiteral("%1: %2 — %3").arg(entry.row).arg(entry.name, entry.problem));
    return rejected;
}

} // namespace

// Qt Test calls the slot ending in "_data" first, then runs the slot of the same name once for
// each row it added.
class TestClassList : public QObject {
    Q_OBJECT

private slots:
    void aSpreadsheetsClassListGivesTheNames_data();
    void aSpreadsheetsClassListGivesTheNames();
    void aListWithoutNamesSaysWhy_data();
    void aListWithoutNamesSaysWhy();
};

void TestClassList::aSpreadsheetsClassListGivesTheNames_data()
{
    // Names and types here must match the QFETCH lines of the test. The plain literals in the rows
    // below are stored as QString, which fits the columns declared so.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("rejected");

    // The mark becomes three bytes in front of the first header word, which must still be
    // recognised. The third column, the patronymic, stays out of the names.
    QTest::newRow("UTF-8 with a byte-order mark, semicolons, surname and first name columns")
        << QStringLiteral("\uFEFFФамилия;Имя;Отчество\r\nПетрова;Анна;Ивановна\r\nАбрамов;Олег;Петрович\r\n")
               .toUtf8()
        << "UTF-8"
        << ";" << QStringList { QStringLiteral("Петрова Анна"), QStringLiteral("Абрамов Олег") }
        << QStringList();
    // The names stand in the second column, so the header has to decide which column is read.
    // These bytes are not valid UTF-8, which lets the encoding be told from the content.
    QTest::newRow("windows-1251 with commas and a column of whole names")
        << inWindows1251(QStringLiteral("Класс,ФИО\n5Б,Иванов Иван\n5Б,Сидорова Мария\n")) << "windows-1251"
        << "," << QStringList { QStringLiteral("Иванов Иван"), QStringLiteral("Сидорова Мария") }
        << QStringList();
    // Ё and ё lie outside the run of the other Russian letters in windows-1251, so this row covers
    // them as well as the capitals.
    QTest::newRow("windows-1251 with semicolons, the header in capitals")
        << inWindows1251(QStringLiteral("ФАМИЛИЯ;ИМЯ\nЁлкина;Алёна\n")) << "windows-1251"
        << ";" << QStringList { QStringLiteral("Ёлкина Алёна") } << QStringList();
    // The comma inside the quotes must not split the field, and the two spaces in the name come
    // out as one.
    QTest::newRow("UTF-8 without a mark, commas inside a quoted field and a doubled quote")
        << QStringLiteral("Ученик,Примечание\n\"Котова  Вера\",\"пришла из \"\"Лицея\"\", 5А\"\n").toUtf8()
        << "UTF-8"
        << "," << QStringList { QStringLiteral("Котова Вера") } << QStringList();
    // Rows count from 1 with the header as the first, so CON is in row 2. Windows reserves CON and
    // COM1, the latter even with an extension, and drops a dot at the end of a folder name; a
    // slash would split the path. With no separator in the file, a semicolon is expected.
    QTest::newRow("names that cannot become folders are shown and left out")
        << QStringLiteral("ФИО\nCON\nИванов/Пётр\nНиколаев Н.\nПетров Пётр\nCOM1.txt\n").toUtf8() << "UTF-8"
        << ";" << QStringList { QStringLiteral("Петров Пётр") }
        << QStringList { QStringLiteral("2: CON — не может стать именем папки ответов"),
               QStringLiteral("3: Иванов/Пётр — не может стать именем папки ответов"),
               QStringLiteral("4: Николаев Н. — не может стать именем папки ответов"),
               QStringLiteral("6: COM1.txt — не может стать именем папки ответов") };
    // The repeat is written with two spaces, so it matches row 2 only once the spaces are reduced
    // to one. The first occurrence stays accepted.
    QTest::newRow("a repeated name is left out where it repeats")
        << QStringLiteral("ФИО\nИванов Иван\nОрлова Ника\nИванов  Иван\n").toUtf8() << "UTF-8"
        << ";" << QStringList { QStringLiteral("Иванов Иван"), QStringLiteral("Орлова Ника") }
        << QStringList { QStringLiteral("4: Иванов Иван — повторяет строку 2") };
    // A row holding only the separator counts as blank, and the last row is read although no line
    // end follows it.
    QTest::newRow("blank rows and spaces around names are dropped")
        << QStringLiteral("Фамилия,Имя\n  Лебедев , Павел \n,\n\nЛебедева,Ольга").toUtf8() << "UTF-8"
        << "," << QStringList { QStringLiteral("Лебедев Павел"), QStringLiteral("Лебедева Ольга") }
        << QStringList();
    // The unknown first row is still taken as a header: "Список" appears neither among the
    // accepted names nor among the rejected ones.
    QTest::newRow("without a header it knows, the first column is the name")
        << QStringLiteral("Список;Оценка\nЗайцев Денис;5\n").toUtf8() << "UTF-8"
        << ";" << QStringList { QStringLiteral("Зайцев Денис") } << QStringList();
}

void TestClassList::aSpreadsheetsClassListGivesTheNames()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, encoding);
    QFETCH(QString, separator);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, rejected);
    QTemporaryDir dir;
    QString const file = dir.filePath(QStringLiteral("5Б.csv"));
    QVERIFY(writeFile(file, csv));

    ClassList const list = ClassList::read(file);
    // Compared first, so a file that could not be read fails with its reason and not with an empty
    // list of names.
    QCOMPARE(list.error, QString());
    QCOMPARE(
        QStringList({ list.encodingName, QString(list.separator) }), QStringList({ encoding, separator }));
    QCOMPARE(list.acceptedNames(), accepted);
    QCOMPARE(rejectedOf(list), rejected);
}

void TestClassList::aListWithoutNamesSaysWhy_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    QTest::newRow("only the header row")
        << QByteArray("Фамилия;Имя\r\n") << QStringLiteral("в файле нет ни одной строки с именем");
    // Here the file exists with no bytes in it, and the message is the same as for a header alone.
    QTest::newRow("an empty file") << QByteArray() << QStringLiteral("в файле нет ни одной строки с именем");
    // The bytes "no file" are a signal to the test below, which then writes nothing and reads a
    // path that does not exist.
    QTest::newRow("no file at all") << QByteArray("no file") << QStringLiteral("файл не найден");
}

void TestClassList::aListWithoutNamesSaysWhy()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QString const file = dir.filePath(QStringLiteral("список.csv"));
    if (csv != "no file")
        QVERIFY(writeFile(file, csv));
    QCOMPARE(ClassList::read(file).error, error);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestClassList)
#include "tst_classlist.moc"
