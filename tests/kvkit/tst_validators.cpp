/*
 * Tests the rules for what a person may be called and for how a name becomes a folder or file
 * name. Text checks and ready-made validators are run over tables of allowed and refused texts,
 * and the validators also through a real line edit. The folder tests cover isPlainFolderName() for
 * characters, Windows device names and length, then fittedName(), which shortens a stem until it
 * fits together with its suffix. Length limits differ by platform, so those tables carry one
 * expected column for Windows and one for systems that count bytes, and the build picks one.
 */
#include "namevalidators.h"
#include "validators.h"

#include "typetext.h"

#include <QLineEdit>
#include <QRegExpValidator>
#include <QScopedPointer>
#include <QTest>

namespace {

QString repeated(QString const& text, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// What a line edit holds after `text` is typed into it key by key.
QString typedThrough(QValidator* validator, QString const& text)
{
    QLineEdit edit;
    // The edit does not own the validator, which must outlive it; the caller's scoped pointer sees
    // to that. A key that would make the text invalid is dropped, and the keys after it are still
    // taken.
    edit.setValidator(validator);
    typeText(&edit, text);
    return edit.text();
}

} // namespace

class TestValidators : public QObject {
    Q_OBJECT

private slots:
    void checksUseTheNamePattern_data();
    void checksUseTheNamePattern();
    void validatorsAcceptTheirPatterns_data();
    void validatorsAcceptTheirPatterns();
    void validatorsBelongToTheCaller();
    void lineEditsTakeOnlyAllowedCharacters_data();
    void lineEditsTakeOnlyAllowedCharacters();
    void plainFolderNames_data();
    void plainFolderNames();
    void folderNamesWithinTheFileSystemLimit_data();
    void folderNamesWithinTheFileSystemLimit();
    void fittedNamesKeepTheirSuffixWithinTheLimit_data();
    void fittedNamesKeepTheirSuffixWithinTheLimit();
};

void TestValidators::checksUseTheNamePattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("the empty text") << QString() << true;
    QTest::newRow("Cyrillic capitals and small letters") << QStringLiteral("Анна-Мария Ямщикова") << true;
    QTest::newRow("digits, spaces and hyphens only") << QStringLiteral(" 12 - 3 ") << true;
    // ё is U+0451 and Ё is U+0401: both lie outside the run U+0410 to U+044F that holds the other
    // Russian letters, and the checks refuse them.
    QTest::newRow("the letter ё") << QStringLiteral("Семён") << false;
    QTest::newRow("the letter Ё") << QStringLiteral("Ёлкин") << false;
    // isValidUserName() refuses Latin letters like the two other checks, although the validator
    // for user names takes them.
    QTest::newRow("Latin letters only") << QStringLiteral("ivanov") << false;
    QTest::newRow("an underscore") << QStringLiteral("Иван_Петров") << false;
    QTest::newRow("a tab") << QStringLiteral("Иван\tПетров") << false;
    QTest::newRow("a dot") << QStringLiteral("Иванов.") << false;
}

void TestValidators::checksUseTheNamePattern()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The extra brackets keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE((QVector<bool> { isValidSurname(text), isValidFirstName(text), isValidUserName(text) }),
        QVector<bool>(3, valid));
}

void TestValidators::validatorsAcceptTheirPatterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("userName");
    QTest::newRow("Cyrillic with digits, space and hyphen") << QStringLiteral("Петров-2 И") << true << true;
    QTest::newRow("Latin letters only") << QStringLiteral("Ivanov") << false << true;
    QTest::newRow("Latin with underscore and digits") << QStringLiteral("ivan_petrov_01") << false << true;
    QTest::newRow("the letter ё") << QStringLiteral("Пётр") << false << false;
    QTest::newRow("a dot") << QStringLiteral("ivan.petrov") << false << false;
    QTest::newRow("a slash") << QStringLiteral("ivan/petrov") << false << false;
}

void TestValidators::validatorsAcceptTheirPatterns()
{
    QFETCH(QString, text);
    QFETCH(bool, name);
    QFETCH(bool, userName);
    QScopedPointer<QRegExpValidator> const surname(surnameValidator());
    QScopedPointer<QRegExpValidator> const firstName(firstNameValidator());
    QScopedPointer<QRegExpValidator> const login(userNameValidator());
    auto accepts = [&text](QValidator const& validator) {
        // validate() takes its text and position by reference and may change them, so each
        // validator gets a fresh copy. An Intermediate result counts as refused.
        QString input = text;
        int position = 0;
        return validator.validate(input, position) == QValidator::Acceptable;
    };
    QCOMPARE((QVector<bool> { accepts(*surname), accepts(*firstName), accepts(*login) }),
        (QVector<bool> { name, name, userName }));
}

void TestValidators::validatorsBelongToTheCaller()
{
    QScopedPointer<QRegExpValidator> const first(surnameValidator());
    QScopedPointer<QRegExpValidator> const second(surnameValidator());
    QScopedPointer<QRegExpValidator> const login(userNameValidator());
    // Without a parent nothing else deletes a validator, so the caller has to, as the scoped
    // pointers do here. Each call must make a new object; a shared one would be deleted twice.
    QVERIFY(!first->parent() && !login->parent());
    QVERIFY(first.data() != second.data());
}

void TestValidators::lineEditsTakeOnlyAllowedCharacters_data()
{
    QTest::addColumn<bool>("userNameRule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::newRow("a surname loses ё") << false << QStringLiteral("Семёнов") << QStringLiteral("Семнов");
    // Each refused key is lost alone: of И, v, a, n, о, в the three Latin letters go and "Иов" is
    // left.
    QTest::newRow("a surname loses Latin letters")
        << false << QStringLiteral("Иvanов") << QStringLiteral("Иов");
    QTest::newRow("a login keeps Latin letters and the underscore")
        << true << QStringLiteral("ivan_petrov") << QStringLiteral("ivan_petrov");
    QTest::newRow("a login loses dots and slashes")
        << true << QStringLiteral("../x/y") << QStringLiteral("xy");
}

void TestValidators::lineEditsTakeOnlyAllowedCharacters()
{
    QFETCH(bool, userNameRule);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QScopedPointer<QRegExpValidator> const validator(userNameRule ? userNameValidator() : surnameValidator());
    QCOMPARE(typedThrough(validator.data(), typed), held);
}

void TestValidators::plainFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("a Cyrillic full name") << QStringLiteral("Иванов Пётр") << true;
    QTest::newRow("a Latin login with underscore") << QStringLiteral("ivan_petrov") << true;
    QTest::newRow("a name with an inner dot") << QStringLiteral("И.П. Сидоров") << true;
    QTest::newRow("a name with a leading space") << QStringLiteral(" Ким") << true;
    // A device name counts only as the whole part before the first dot, so "console" and, further
    // down, "lpt10" and "my con" are allowed.
    QTest::newRow("a device name inside a longer word") << QStringLiteral("console") << true;
    QTest::newRow("the empty name") << QString() << false;
    QTest::newRow("spaces only") << QStringLiteral("   ") << false;
    QTest::newRow("one dot") << QStringLiteral(".") << false;
    QTest::newRow("two dots") << QStringLiteral("..") << false;
    QTest::newRow("a path upwards") << QStringLiteral("../Иванов") << false;
    QTest::newRow("a slash") << QStringLiteral("a/b") << false;
    QTest::newRow("a backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("an absolute path") << QStringLiteral("/etc") << false;
    QTest::newRow("a drive letter") << QStringLiteral("C:") << false;
    QTest::newRow("a line break") << QStringLiteral("Иванов\nПетров") << false;
    QTest::newRow("a NUL character") << QString(QChar(0)) + QStringLiteral("x") << false;
    // U+0085 lies among the control characters U+0080 to U+009F, above the ASCII ones.
    QTest::newRow("a C1 control character") << QStringLiteral("x") + QChar(0x85) << false;
    QTest::newRow("a question mark") << QStringLiteral("кто?") << false;
    QTest::newRow("an asterisk") << QStringLiteral("*") << false;
    QTest::newRow("angle brackets") << QStringLiteral("<Иванов>") << false;
    QTest::newRow("a double quote") << QStringLiteral("\"Иванов\"") << false;
    QTest::newRow("a vertical bar") << QStringLiteral("a|b") << false;
    // Windows drops dots and spaces at the end of a name, so "Иванов И." would land in the folder
    // "Иванов И". A dot inside or a space in front stays as it is and is allowed.
    QTest::newRow("a trailing dot") << QStringLiteral("Иванов И.") << false;
    QTest::newRow("a trailing space") << QStringLiteral("Иванов ") << false;
    QTest::newRow("the device CON") << QStringLiteral("CON") << false;
    QTest::newRow("the device nul in small letters") << QStringLiteral("nul") << false;
    QTest::newRow("the device COM1") << QStringLiteral("COM1") << false;
    QTest::newRow("the device LPT9 with an extension") << QStringLiteral("lpt9.txt") << false;
    // The space before the dot must not hide the device: the part to compare is "AUX" without it.
    QTest::newRow("the device AUX with a space before the extension") << QStringLiteral("AUX .x") << false;
    // Windows takes the superscript digits ¹, ² and ³ as port digits too.
    QTest::newRow("the device COM with a superscript digit") << QStringLiteral("COM¹") << false;
    QTest::newRow("the device Nul.txt in mixed case") << QStringLiteral("Nul.txt") << false;
    QTest::newRow("the device lpt1 in small letters") << QStringLiteral("lpt1") << false;
    QTest::newRow("the device con with two extensions") << QStringLiteral("con.tar.gz") << false;
    QTest::newRow("a device name with a trailing dot") << QStringLiteral("PRN.") << false;
    QTest::newRow("a name that only begins like a device") << QStringLiteral("lpt10") << true;
    QTest::newRow("a device name after another word") << QStringLiteral("my con") << true;
    // Half a surrogate pair is no character and has no valid UTF-8 form.
    QTest::newRow("a lone surrogate") << QStringLiteral("x") + QChar(0xd800) << false;
}

void TestValidators::plainFolderNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFolderName(name), plain);
}

// The limit is 255 in both columns but in different units: bytes of UTF-8 in the first, UTF-16
// code units in the second. One я is two bytes and one unit, so 128 of them make 256 bytes, too
// long for the first column, but only 128 units, well within the second.
void TestValidators::folderNamesWithinTheFileSystemLimit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plainWhereBytesCount");
    QTest::addColumn<bool>("plainOnWindows");
    QString const cyrillic = QStringLiteral("я");
    // One letter outside the BMP: two UTF-16 code units, four bytes in UTF-8.
    QString const clef = QString::fromUcs4(U"\U0001D11E");
    QTest::newRow("255 Latin letters") << repeated(QStringLiteral("a"), 255) << true << true;
    QTest::newRow("256 Latin letters") << repeated(QStringLiteral("a"), 256) << false << false;
    QTest::newRow("127 Cyrillic letters in 254 bytes") << repeated(cyrillic, 127) << true << true;
    QTest::newRow("128 Cyrillic letters in 256 bytes") << repeated(cyrillic, 128) << false << true;
    QTest::newRow("130 Cyrillic letters") << repeated(cyrillic, 130) << false << true;
    QTest::newRow("255 Cyrillic letters") << repeated(cyrillic, 255) << false << true;
    QTest::newRow("256 Cyrillic letters") << repeated(cyrillic, 256) << false << false;
    // 253 + 2 = 255 bytes just fits. The next row has 254 + 2 = 256 bytes but only 255 units, so
    // there the columns part.
    QTest::newRow("253 Latin letters and a Cyrillic one in 255 bytes")
        << repeated(QStringLiteral("a"), 253) + cyrillic << true << true;
    QTest::newRow("254 Latin letters and a Cyrillic one in 256 bytes")
        << repeated(QStringLiteral("a"), 254) + cyrillic << false << true;
    QTest::newRow("63 letters beyond the BMP in 252 bytes") << repeated(clef, 63) << true << true;
    QTest::newRow("64 letters beyond the BMP in 256 bytes") << repeated(clef, 64) << false << true;
}

void TestValidators::folderNamesWithinTheFileSystemLimit()
{
    QFETCH(QString, name);
    QFETCH(bool, plainWhereBytesCount);
    QFETCH(bool, plainOnWindows);
#ifdef Q_OS_WIN
    Q_UNUSED(plainWhereBytesCount);
    QCOMPARE(isPlainFolderName(name), plainOnWindows);
#else
    Q_UNUSED(plainOnWindows);
    QCOMPARE(isPlainFolderName(name), plainWhereBytesCount);
#endif
}

void TestValidators::fittedNamesKeepTheirSuffixWithinTheLimit_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("fittedWhereBytesCount");
    QTest::addColumn<QString>("fittedOnWindows");
    QString const cyrillic = QStringLiteral("я");
    QString const clef = QString::fromUcs4(U"\U0001D11E");
    QString const a = QStringLiteral("a");
    QString const extension = QStringLiteral(".kvsol");
    QTest::newRow("a short name stays whole")
        << QStringLiteral("Раздел") << extension << QStringLiteral("Раздел") << QStringLiteral("Раздел");
    // The suffix takes 6 of the 255 bytes and leaves 249. 125 letters need 250, so one whole
    // letter goes and 248 bytes remain. Counted in units, 125 + 6 = 131 fits uncut.
    QTest::newRow("125 Cyrillic letters give two up for the extension")
        << repeated(cyrillic, 125) << extension << repeated(cyrillic, 124) << repeated(cyrillic, 125);
    // The 250 characters are cut to 249, which leaves the space at the end; that goes as well,
    // down to 248.
    QTest::newRow("a cut that ends in a space drops the space")
        << repeated(a, 248) + QStringLiteral(" b") << extension << repeated(a, 248) << repeated(a, 248);
    // The cut at 249 leaves two dots at the end, and both go, down to 247.
    QTest::newRow("a cut that ends in dots drops them")
        << repeated(a, 247) + QStringLiteral("..b") << extension << repeated(a, 247) << repeated(a, 247);
    // Beside "_1" there is room for 253. The letter needs 4 bytes or 2 units on top of the 252
    // already used, and a cut through it would leave half a character, so it goes entirely.
    QTest::newRow("a letter beyond the BMP is cut whole")
        << repeated(a, 252) + clef << QStringLiteral("_1") << repeated(a, 252) << repeated(a, 252);
    // The suffix fills all 255 by itself, so no character of the stem has room.
    QTest::newRow("a suffix alone past the limit leaves nothing")
        << QStringLiteral("b") << repeated(a, 255) << QString() << QString();
}

void TestValidators::fittedNamesKeepTheirSuffixWithinTheLimit()
{
    QFETCH(QString, stem);
    QFETCH(QString, suffix);
    QFETCH(QString, fittedWhereBytesCount);
    QFETCH(QString, fittedOnWindows);
#ifdef Q_OS_WIN
    Q_UNUSED(fittedWhereBytesCount);
    QString const expected = fittedOnWindows;
#else
    Q_UNUSED(fittedOnWindows);
    QString const expected = fittedWhereBytesCount;
#endif
    QString const fitted = fittedName(stem, suffix);
    QCOMPARE(fitted, expected);
    // A result that is not empty must also pass the folder name rule with its suffix on, which
    // ties the two functions together. An empty result means that no name could be made.
    if (!fitted.isEmpty())
        QVERIFY(isPlainFolderName(fitted + suffix));
}

// QLineEdit is a widget, so this test needs the full QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestValidators)
#include "tst_validators.moc"
