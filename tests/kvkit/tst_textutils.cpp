/*
 * Checks trim(), which shortens a text to whole words within a character limit and ends a cut text
 * with three dots. The _data slot fills a table of text, limit and expected result, and Qt Test
 * runs the slot of the same name once per row. The dots come on top of the limit, so a limit of 16
 * can give 19 characters.
 */
#include "textutils.h"

#include <QTest>

class TestTextUtils : public QObject {
    Q_OBJECT

private slots:
    void trimShortensAtWordBoundaries_data();
    void trimShortensAtWordBoundaries();
};

void TestTextUtils::trimShortensAtWordBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("a text shorter than the limit stays as it is")
        << QStringLiteral("Раздел  один") << 16 << QStringLiteral("Раздел  один");
    // A text as long as the limit already counts as too long: 16 characters at limit 16 get dots.
    QTest::newRow("one word of exactly the limit gets dots")
        << QStringLiteral("Самообразование1") << 16 << QStringLiteral("Самообразование1...");
    QTest::newRow("words up to the limit are kept")
        << QStringLiteral("Один два три четыре пять") << 16 << QStringLiteral("Один два три...");
    // 6 + 1 + 10 is 17, so the joining space pushes the second word out.
    QTest::newRow("first two words of 6 and 10 keep only the first")
        << QStringLiteral("Работа Наставника в школе №1") << 16 << QStringLiteral("Работа...");
    QTest::newRow("runs of spaces are joined by one space")
        << QStringLiteral("  Раз   два    три   четыре  ") << 16 << QStringLiteral("Раз два три...");
    QTest::newRow("a first word longer than the limit is cut")
        << QStringLiteral("Сверхдлинноеслововзаголовке и ещё") << 16 << QStringLiteral("Сверхдлинноеслов...");
    QTest::newRow("only spaces give an empty text") << QString(20, QLatin1Char(' ')) << 16 << QString();
    // With tabs inside, this is one long word, cut after 4 + 1 + 3 = 8 characters.
    QTest::newRow("tabs do not separate words")
        << QStringLiteral("один\tдва\tтри\tчетыре") << 8 << QStringLiteral("один\tдва...");
    QTest::newRow("a zero limit leaves only dots") << QStringLiteral("Раздел") << 0 << QStringLiteral("...");
    QTest::newRow("a negative limit leaves only dots")
        << QStringLiteral("Раздел два") << -4 << QStringLiteral("...");
    QTest::newRow("an empty text with a zero limit is empty") << QString() << 0 << QString();
}

void TestTextUtils::trimShortensAtWordBoundaries()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, trimmed);
    QCOMPARE(trim(text, maxLength), trimmed);
}

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
