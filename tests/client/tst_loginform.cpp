/*
 * Drives a real login form through its named child widgets and checks what the user sees, what it
 * refuses and what it stores. A typical test writes the settings and, where needed, a groups file,
 * opens the form as start-up does, chooses or types a name, and presses the enter button. The
 * outcome is then read from the widgets, from the login() signal and from the settings file on
 * disk. The tests share the global settings() object and the files in the current working folder,
 * so both are renewed before a test or data row begins. A second start is imitated by resetting
 * settings() and opening the form again over the files left by the first one.
 */
#include "groupregistry.h"
#include "jsonfile.h"
#include "loginform.h"
#include "settings.h"

#include "modalanswerer.h"
#include "testfiles.h"
#include "typetext.h"

#include "workingfolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A relative name, so which file is meant depends on the current folder at the moment of the call.
QString const settingsFile = QStringLiteral("Settings.json");
// The prompts and the way out of the list are found and compared by their text, so these strings
// must equal the form's own items to the letter.
QString const groupPrompt = QStringLiteral("* Группа *");
QString const outOfList = QStringLiteral("* Вне списка *");
QString const loginPrompt = QStringLiteral("* Логин *");

// Sorted members: Абрамов, Волков, Жукова; a leading space must survive the login unchanged.
QByteArray const groupsFile = R"({"groups": [
    {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики",
     "userNames": ["Волков", "Абрамов", " Жукова"]},
    {"id": "{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}", "name": "Историки", "userNames": ["Быкова"]},
    {"id": "{c3a5e7f9-1b2d-4e6f-8a0c-2e4f6a8c0e12}", "name": "Особые",
     "userNames": ["..", "CON", "a/b", "", "Иванов.", "x\ny", "Nul.txt", "lpt1", "Иванов "]}
]})";
// Same order as in groupsFile: chooseGroup() takes a position in this list, and the expected
// contents of the group box list the groups in this order too, not alphabetically.
QStringList const groupNames { QStringLiteral("Математики"), QStringLiteral("Историки"),
    QStringLiteral("Особые") };
int const mathsIndex = 1; // among the groups, after the prompt and, when present, "* Вне списка *"

enum Mode { NamesFromSettings, LoginFromSettings };

// The count is in characters, not bytes: 130 Cyrillic letters take 260 bytes in UTF-8. The rows on
// file name length depend on this difference.
QString repeated(QChar c, int times)
{
    return QString(times, c);
}

// Reads the file anew on each call, so a test compares what has reached the disk and not what
// settings() holds in memory.
QJsonObject storedSettings()
{
    QJsonObject object;
    readJSON(settingsFile, object);
    return object;
}

// Keeps the order of the box and includes the prompt at index 0, so a comparison also covers the
// sorting and the number of items.
QStringList itemTexts(QComboBox const* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. The helpers in the plain private section are not slots, so they are not run as
// tests.
class TestLoginForm : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and for a test with
    // data, around each row. No row therefore starts with the form or the files of the one before.
    void init();
    void cleanup();

    void showsTheWidgetsOfEachLoginType_data();
    void showsTheWidgetsOfEachLoginType();
    void prefillsTheLastUser_data();
    void prefillsTheLastUser();
    void outOfListShowsTheLoginPageAndGroupPromptHidesIt_data();
    void outOfListShowsTheLoginPageAndGroupPromptHidesIt();
    void anotherGroupReplacesTheNames();
    void enterFollowsTheTypedText_data();
    void enterFollowsTheTypedText();
    void editsTakeOnlyAllowedCharacters_data();
    void editsTakeOnlyAllowedCharacters();
    void refusesTypedInputWithAWarning_data();
    void refusesTypedInputWithAWarning();
    void refusesGroupNamesThatCannotBeFolders_data();
    void refusesGroupNamesThatCannotBeFolders();
    void reportsStatesTheFormNeverMakes_data();
    void reportsStatesTheFormNeverMakes();
    void storesTheLastUserForEachKindOfLogin_data();
    void storesTheLastUserForEachKindOfLogin();
    void acceptsNamesAtTheLengthLimit_data();
    void acceptsNamesAtTheLengthLimit();
    void nextStartPrefillsTheTypedNames();
    void startsWithTheLastGroupMemberChosen_data();
    void startsWithTheLastGroupMemberChosen();
    void nextStartChoosesTheLastGroupMemberUntilTheNameLeaves();
    void keepsAnUnreadableSettingsFile_data();
    void keepsAnUnreadableSettingsFile();
    void createsAMissingSettingsFile();
    void enterKeyDoesWhatTheButtonDoes_data();
    void enterKeyDoesWhatTheButtonDoes();

private:
    void prepareFiles(LoginType type, bool withGroups, QJsonObject lastUser = {});
    void openForm();
    void openForm(LoginType type, bool withGroups, QJsonObject const& lastUser = {});
    // Defined in this source file, which is enough because nothing outside it instantiates the
    // template.
    template <typename T> T* child(char const* name) const;
    void chooseGroup(int groupIndex);
    void chooseMember(QString const& name);
    void clickEnter();

    // Declared before the form, so that on destruction the form goes first and the folder after
    // it. cleanup() keeps the same order.
    std::unique_ptr<WorkingFolder> m_workDir;
    std::unique_ptr<LoginForm> m_form;
};

// The folder comes first, then a fresh settings object. settings() outlives a test, so without the
// reset a lastLogin stored by one row would still be there in the next, and the checks for an
// empty lastLogin would fail.
void TestLoginForm::init()
{
    m_workDir = std::make_unique<WorkingFolder>();
    settings() = TrainingSettings(settingsFile);
}

// The form is destroyed while its working folder still exists.
void TestLoginForm::cleanup()
{
    m_form.reset();
    m_workDir.reset();
}

// The files that start-up finds: the settings with a login type and the last user, and the
// local groups file when there are groups.
void TestLoginForm::prepareFiles(LoginType type, bool withGroups, QJsonObject lastUser)
{
    // lastUser is a copy, so the caller's object stays as it was. insert() replaces an existing
    // key, so the type argument wins over a loginType passed in lastUser.
    lastUser.insert(QStringLiteral("loginType"), loginTypeName(type));
    // No test changes this value through the form. storesTheLastUserForEachKindOfLogin() uses it
    // to see that a login writes the other settings back intact.
    lastUser.insert(QStringLiteral("sectionsPath"), QStringLiteral("sections"));
    // On failure QVERIFY marks the test as failed and returns from this helper, not from the test
    // that called it.
    QVERIFY(writeJSON(settingsFile, lastUser));
    if (withGroups)
        QVERIFY(writeFile(QStringLiteral("localData/Groups.json"), groupsFile));
}

// Start-up as the main window runs it: settings, groups, then the form on screen.
void TestLoginForm::openForm()
{
    // The order matters: the last user and the offered groups come from the settings, and the
    // names come from the registry, so both are loaded before the form applies them.
    readSettings();
    GroupRegistry::loadGroups();
    // On a repeated start the new form is built first and the earlier one is deleted after that.
    // Pointers to widgets obtained before this call are then dangling, so a test must fetch them
    // again with child().
    m_form.reset(new LoginForm(nullptr));
    m_form->show();
    // The tests ask isVisible(), which is true for a child widget only while its window is shown
    // as well.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->applySettings();
}

// The usual way to begin a test. Tests that need a missing or damaged settings file, or the files
// of an earlier login, call openForm() without arguments instead, because this overload overwrites
// the settings file.
void TestLoginForm::openForm(LoginType type, bool withGroups, QJsonObject const& lastUser)
{
    prepareFiles(type, withGroups, lastUser);
    openForm();
}

// Finds a widget at any depth by object name and type. A base class will do as T, so
// child<QWidget>() also finds a combo box or a line edit. A missing name ends the whole test
// program through qFatal, which is why callers use the result without a null check.
template <typename T> T* TestLoginForm::child(char const* name) const
{
    T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Translates a position in groupNames into an index of the box, which differs with the login type.
// Group 0, "Математики", is item 2 when "* Вне списка *" is offered and item 1 for OnlyFromGroup.
// For a group that is not offered findText() gives -1, which would leave the box with no current
// item.
void TestLoginForm::chooseGroup(int groupIndex)
{
    auto* box = child<QComboBox>("groupNameComboBox");
    box->setCurrentIndex(box->findText(groupNames.at(groupIndex)));
}

// Call chooseGroup() first, because that fills the box with names. findText() matches the whole
// text and the letter case, so " Жукова" needs its leading space.
void TestLoginForm::chooseMember(QString const& name)
{
    auto* box = child<QComboBox>("userNameComboBox");
    int const index = box->findText(name);
    // Rejects both -1, when the name is absent, and 0, the place of the prompt.
    QVERIFY2(index > 0, qPrintable(name));
    box->setCurrentIndex(index);
}

// A disabled button ignores the click, so a test that counts one login() after this also shows
// that the button was enabled.
void TestLoginForm::clickEnter()
{
    QTest::mouseClick(child<QPushButton>("enterButton"), Qt::LeftButton);
}

// Without groups the custom login is expected on screen at once; with groups it stays hidden until
// the user leaves the list. The page is expected to be right even while it is hidden.
void TestLoginForm::showsTheWidgetsOfEachLoginType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withGroups");
    QTest::addColumn<bool>("groupsShown");
    QTest::addColumn<bool>("notInListShown");
    QTest::addColumn<bool>("customShown");
    QTest::addColumn<QString>("page");
    // Whether the two hint widgets about a name missing from the list are kept. The rows expect
    // them to follow the presence of groups and not the login type.
    QTest::addColumn<bool>("hintsKept");
    QTest::addColumn<QStringList>("groupItems");

    QString const loginPage = QStringLiteral("userNamePage");
    QString const namesPage = QStringLiteral("firstNameAndSurnamePage");
    QStringList const withOutOfList = QStringList { groupPrompt, outOfList } + groupNames;
    QTest::newRow("login with groups offers the groups and the way out of the list")
        << int(Login) << true << true << true << false << loginPage << true << withOutOfList;
    // The group box is hidden here but still holds its two fixed items, so its contents are
    // compared in this case too.
    QTest::newRow("login without groups shows the login page alone")
        << int(Login) << false << false << false << true << loginPage << false
        << QStringList { groupPrompt, outOfList };
    QTest::newRow("surname and first name with groups offers the groups and the way out")
        << int(FirstNameAndSurname) << true << true << true << false << namesPage << true << withOutOfList;
    QTest::newRow("surname and first name without groups shows the names page alone")
        << int(FirstNameAndSurname) << false << false << false << true << namesPage << false
        << QStringList { groupPrompt, outOfList };
    // This type has no item for leaving the list and no button for it, yet the names page is
    // already the current one.
    QTest::newRow("only from a group offers the groups and no way out")
        << int(OnlyFromGroup) << true << true << false << false << namesPage << true
        << QStringList { groupPrompt } + groupNames;
    // With no groups to choose from, typing is allowed after all. Otherwise nobody could log in.
    QTest::newRow("only from a group without groups falls back to the names page")
        << int(OnlyFromGroup) << false << false << false << true << namesPage << false
        << QStringList { groupPrompt };
}

void TestLoginForm::showsTheWidgetsOfEachLoginType()
{
    QFETCH(int, type);
    QFETCH(bool, withGroups);
    QFETCH(bool, groupsShown);
    QFETCH(bool, notInListShown);
    QFETCH(bool, customShown);
    QFETCH(QString, page);
    QFETCH(bool, hintsKept);
    QFETCH(QStringList, groupItems);
    openForm(LoginType(type), withGroups);

    QCOMPARE(child<QWidget>("groupsWidget")->isVisible(), groupsShown);
    QCOMPARE(child<QWidget>("notInListWidget")->isVisible(), notInListShown);
    QCOMPARE(child<QWidget>("customLoginWidget")->isVisible(), customShown);
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), page);
    // isHidden() reports the widget's own state, while isVisible() would also be false whenever an
    // ancestor is hidden. The hints have to be checked in rows where the custom login itself is
    // not on screen.
    QCOMPARE(!child<QWidget>("noUserNameInListWidget")->isHidden(), hintsKept);
    QCOMPARE(!child<QWidget>("noFirstNameAndSurnameInListWidget")->isHidden(), hintsKept);
    QCOMPARE(itemTexts(child<QComboBox>("groupNameComboBox")), groupItems);
    // No row has a last user, so no group is chosen yet: the names box holds just its prompt and
    // is disabled, and there is nothing to log in with.
    QCOMPARE(itemTexts(child<QComboBox>("userNameComboBox")), QStringList { loginPrompt });
    QVERIFY(!child<QComboBox>("userNameComboBox")->isEnabled());
    QVERIFY(!child<QLabel>("chooseUserNameLabel")->isEnabled());
    QVERIFY(!child<QPushButton>("enterButton")->isEnabled());
}

// The settings file holds all three values in every row, so an empty expected text means that the
// form left a stored value out because it belongs to the other login type.
void TestLoginForm::prefillsTheLastUser_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("login");
    QTest::newRow("login type fills the login")
        << int(Login) << QString() << QString() << QStringLiteral("Петров Иван");
    QTest::newRow("surname and first name type fills both names")
        << int(FirstNameAndSurname) << QStringLiteral("Петров") << QStringLiteral("Иван") << QString();
    QTest::newRow("only from a group fills both names for the fallback page")
        << int(OnlyFromGroup) << QStringLiteral("Петров") << QStringLiteral("Иван") << QString();
}

void TestLoginForm::prefillsTheLastUser()
{
    QFETCH(int, type);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, login);
    openForm(LoginType(type), false,
        { { QStringLiteral("lastLogin"), QStringLiteral("Петров Иван") },
            { QStringLiteral("lastSurname"), QStringLiteral("Петров") },
            { QStringLiteral("lastFirstName"), QStringLiteral("Иван") } });
    QCOMPARE(child<QLineEdit>("surnameEdit")->text(), surname);
    QCOMPARE(child<QLineEdit>("firstNameEdit")->text(), firstName);
    QCOMPARE(child<QLineEdit>("userNameEdit")->text(), login);
    QVERIFY(child<QPushButton>("enterButton")->isEnabled());
    // The same result is reached in two ways: the login edit holds it whole, while on the names
    // page it is put together as surname, one space, first name.
    QCOMPARE(m_form->userName(), QStringLiteral("Петров Иван"));
}

// Both rows have the same expectations, which ties the button to the item: pressing it must select
// "* Вне списка *" in the group box as well.
void TestLoginForm::outOfListShowsTheLoginPageAndGroupPromptHidesIt_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("out of the list chosen in the group box") << false;
    QTest::newRow("out of the list by the button") << true;
}

void TestLoginForm::outOfListShowsTheLoginPageAndGroupPromptHidesIt()
{
    QFETCH(bool, byButton);
    openForm(Login, true, { { QStringLiteral("lastLogin"), QStringLiteral("ivanov") } });
    auto* groupBox = child<QComboBox>("groupNameComboBox");
    auto* custom = child<QWidget>("customLoginWidget");
    auto* names = child<QComboBox>("userNameComboBox");
    auto* enter = child<QPushButton>("enterButton");

    // Starts from a chosen group member, so that the later checks show this choice being dropped
    // and not merely absent.
    chooseGroup(0);
    chooseMember(QStringLiteral("Волков"));
    QVERIFY(enter->isEnabled());
    if (byButton)
        QTest::mouseClick(child<QPushButton>("notInListButton"), Qt::LeftButton);
    else
        groupBox->setCurrentIndex(groupBox->findText(outOfList));
    QCOMPARE(groupBox->currentText(), outOfList);
    QVERIFY(custom->isVisible());
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(),
        QStringLiteral("userNamePage"));
    // The login was filled in at start-up, while its page was still hidden, and must still be
    // there when the page appears.
    QCOMPARE(child<QLineEdit>("userNameEdit")->text(), QStringLiteral("ivanov"));
    QCOMPARE(names->currentIndex(), 0);
    QVERIFY(!names->isEnabled());
    // The chosen name is gone, so the button is enabled on account of the prefilled login alone.
    QVERIFY(enter->isEnabled());

    // Back at the prompt the button must be disabled, although the test has not touched the login
    // "ivanov". Text on a hidden custom page does not count.
    groupBox->setCurrentIndex(0);
    QVERIFY(!custom->isVisible());
    QVERIFY(!names->isEnabled());
    QCOMPARE(names->currentIndex(), 0);
    QVERIFY(!enter->isEnabled());
}

void TestLoginForm::anotherGroupReplacesTheNames()
{
    openForm(OnlyFromGroup, true);
    auto* names = child<QComboBox>("userNameComboBox");
    auto* enter = child<QPushButton>("enterButton");

    chooseGroup(0);
    QVERIFY(names->isEnabled());
    // The file lists Волков, Абрамов and " Жукова". The sorted order puts " Жукова" first because
    // a space comes before the letters, and the space is kept. The outer parentheses keep the
    // commas in the braces from being read as macro arguments.
    QCOMPARE(itemTexts(names),
        (QStringList {
            loginPrompt, QStringLiteral(" Жукова"), QStringLiteral("Абрамов"), QStringLiteral("Волков") }));
    QVERIFY(!enter->isEnabled());
    chooseMember(QStringLiteral("Абрамов"));
    QVERIFY(enter->isEnabled());

    // Changing the group straight from one to another must replace the names and return to the
    // prompt. Otherwise "Абрамов" could remain chosen under a group that does not have that name.
    chooseGroup(1);
    QCOMPARE(itemTexts(names), (QStringList { loginPrompt, QStringLiteral("Быкова") }));
    QCOMPARE(names->currentIndex(), 0);
    QVERIFY(!enter->isEnabled());
    QVERIFY(!child<QLabel>("chooseUserNameLabel")->isEnabled());

    // Returning to the group prompt disables the names box but leaves the items of the last group
    // in it. Being disabled is the sign that no group is chosen, not being empty.
    child<QComboBox>("groupNameComboBox")->setCurrentIndex(0);
    QVERIFY(!names->isEnabled());
    QCOMPARE(itemTexts(names), (QStringList { loginPrompt, QStringLiteral("Быкова") }));
}

// The button asks only whether the edits of the current page hold any characters. Spaces count as
// characters here; they are refused later, with a warning, when the user tries to log in.
void TestLoginForm::enterFollowsTheTypedText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing typed on the names page") << int(FirstNameAndSurname) << ""
                                                     << ""
                                                     << "" << false;
    QTest::newRow("a surname without a first name") << int(FirstNameAndSurname) << "Ким"
                                                    << ""
                                                    << "" << false;
    QTest::newRow("a first name without a surname") << int(FirstNameAndSurname) << ""
                                                    << "Ли"
                                                    << "" << false;
    QTest::newRow("both names") << int(FirstNameAndSurname) << "Ким"
                                << "Ли"
                                << "" << true;
    QTest::newRow("both names of spaces only") << int(FirstNameAndSurname) << " "
                                               << "  "
                                               << "" << true;
    // Text in the edit of the other page must not enable the button. The row with names typed on
    // the login page is the mirror image.
    QTest::newRow("a login typed on the names page") << int(FirstNameAndSurname) << ""
                                                     << ""
                                                     << "kim" << false;
    QTest::newRow("nothing typed on the login page") << int(Login) << ""
                                                     << ""
                                                     << "" << false;
    QTest::newRow("a login") << int(Login) << ""
                             << ""
                             << "kim" << true;
    QTest::newRow("a login of one space") << int(Login) << ""
                                          << ""
                                          << " " << true;
    QTest::newRow("names typed on the login page") << int(Login) << "Ким"
                                                   << "Ли"
                                                   << "" << false;
}

void TestLoginForm::enterFollowsTheTypedText()
{
    QFETCH(int, type);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, login);
    QFETCH(bool, enabled);
    openForm(LoginType(type), false);
    // The three edits are filled in regardless of the login type, so the text also goes to the
    // page that is not current. The rows about the wrong page depend on this.
    typeText(child<QLineEdit>("surnameEdit"), surname);
    typeText(child<QLineEdit>("firstNameEdit"), firstName);
    typeText(child<QLineEdit>("userNameEdit"), login);
    QCOMPARE(child<QPushButton>("enterButton")->isEnabled(), enabled);
}

// Characters that are not allowed are expected to disappear one by one while the rest stays:
// "Сёмина" becomes "Смина", and "../anna" becomes "anna". An edit does not reject the text as a
// whole.
void TestLoginForm::editsTakeOnlyAllowedCharacters_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::newRow("a surname loses ё") << "surnameEdit"
                                       << "Сёмина"
                                       << "Смина";
    // Every letter here is Latin, so nothing remains. The login edit in the next row accepts such
    // letters, which shows that the name edits have a narrower set.
    QTest::newRow("a first name loses Latin letters") << "firstNameEdit"
                                                      << "Anna"
                                                      << "";
    QTest::newRow("a login keeps Latin letters, digits and the underscore") << "userNameEdit"
                                                                            << "anna_01"
                                                                            << "anna_01";
    QTest::newRow("a login loses dots and slashes") << "userNameEdit"
                                                    << "../anna"
                                                    << "anna";
}

void TestLoginForm::editsTakeOnlyAllowedCharacters()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    // The login type makes no difference to the characters an edit takes, so one type serves for
    // the name edits as well, even though their page is not the current one.
    openForm(Login, false);
    // A missing edit fails just this row through QVERIFY, whereas child() would stop the program.
    auto* lineEdit = m_form->findChild<QLineEdit*>(edit);
    QVERIFY(lineEdit);
    typeText(lineEdit, typed);
    QCOMPARE(lineEdit->text(), held);
}

// The texts in these rows pass the edits and enable the button, so it is the check made at login
// that refuses them. They are grouped by warning: blank names, too many characters, and names that
// cannot serve as a file name.
void TestLoginForm::refusesTypedInputWithAWarning_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QString const tooLong = QStringLiteral("Слишком длинное имя пользователя");
    QString const unusableTitle = QStringLiteral("Недопустимое имя пользователя");
    QString const unusableText
        = QStringLiteral("Под этим именем пользователя невозможно сохранить ответы. Пожалуйста, выберите "
                         "или введите другое имя либо обратитесь к организатору обучения.");
    QTest::newRow("a first name of spaces only") << int(FirstNameAndSurname) << "Иванова"
                                                 << "   "
                                                 << ""
                                                 << "Пустое имя"
                                                 << "Пожалуйста, введите имя.";
    // With both names blank the first name is reported, so the user sees one warning at a time.
    // The surname is reported only when the first name is filled in, as the next row shows.
    QTest::newRow("both names of spaces only report the first name") << int(FirstNameAndSurname) << " "
                                                                     << " "
                                                                     << ""
                                                                     << "Пустое имя"
                                                                     << "Пожалуйста, введите имя.";
    QTest::newRow("a surname of spaces only") << int(FirstNameAndSurname) << "  "
                                              << "Анна"
                                              << ""
                                              << "Пустая фамилия"
                                              << "Пожалуйста, введите фамилию.";
    // 100 + 101 = 201 is just over the limit of 200. The space that joins the names is not
    // counted, since names of 100 and 100 characters are accepted elsewhere.
    QTest::newRow("names of 100 and 101 characters")
        << int(FirstNameAndSurname) << repeated(QChar(0x0436), 100) << repeated(QChar(0x0430), 101) << ""
        << tooLong << "Пожалуйста, введите корректные фамилию и имя длиной суммарно не больше 200 символов.";
    QTest::newRow("a login of spaces only") << int(Login) << ""
                                            << ""
                                            << "   "
                                            << "Пустое имя пользователя"
                                            << "Пожалуйста, введите логин.";
    QTest::newRow("a login of 201 characters")
        << int(Login) << "" << QStringLiteral("") << repeated(QLatin1Char('a'), 201) << tooLong
        << "Пожалуйста, введите корректный логин длиной не больше 200 символов.";
#ifndef Q_OS_WIN
    // Where file names are limited to 255 bytes: a Cyrillic letter takes two of them.
    QTest::newRow("a login of 130 Cyrillic letters, too long for a file name")
        << int(Login) << ""
        << "" << repeated(QChar(0x0436), 130) << unusableTitle << unusableText;
    // 100 + 100 = 200 characters pass the length check, so it is the file name check that refuses
    // this: 200 letters of two bytes and the joining space make 401 bytes.
    QTest::newRow("names of 100 and 100 Cyrillic letters, too long for a file name")
        << int(FirstNameAndSurname) << repeated(QChar(0x0436), 100) << repeated(QChar(0x0430), 100) << ""
        << unusableTitle << unusableText;
#endif
    // Device names are refused on every platform, not just on Windows, because these rows stand
    // outside the #ifndef. The letter case does not matter, as "con" and "Nul" show.
    QTest::newRow("a login naming a device") << int(Login) << ""
                                             << ""
                                             << "con" << unusableTitle << unusableText;
    // The outer spaces are trimmed before the check, so they do not hide the device name LPT1.
    QTest::newRow("a login naming a numbered device") << int(Login) << ""
                                                      << ""
                                                      << " LPT1 " << unusableTitle << unusableText;
    QTest::newRow("a login naming a device in mixed case") << int(Login) << ""
                                                           << ""
                                                           << "Nul" << unusableTitle << unusableText;
}

void TestLoginForm::refusesTypedInputWithAWarning()
{
    QFETCH(int, type);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, login);
    QFETCH(QString, title);
    QFETCH(QString, text);
    openForm(LoginType(type), false);
    // The exact bytes are kept, so that even a rewrite with the same values in another layout
    // would be noticed.
    QByteArray const settingsBefore = fileBytes(settingsFile);
    typeText(child<QLineEdit>("surnameEdit"), surname);
    typeText(child<QLineEdit>("firstNameEdit"), firstName);
    typeText(child<QLineEdit>("userNameEdit"), login);
    QSignalSpy logins(m_form.get(), SIGNAL(login()));

    ModalAnswerer answerer;
    // The answer is arranged before the click, since a modal box keeps clickEnter() from returning
    // until the box is closed.
    answerer.answerAfterReturn(QMessageBox::Ok);
    clickEnter();
    QCOMPARE(answerer.boxes().size(), 1);
    // A copy of what was recorded about the box, because the box itself is closed by the time the
    // click returns.
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QVERIFY(box.openAfterKeys);

    // A refusal must leave no trace: no signal, no last user in memory, and not a byte changed on
    // disk.
    QCOMPARE(logins.count(), 0);
    QVERIFY(settings().lastLogin.isEmpty());
    QCOMPARE(fileBytes(settingsFile), settingsBefore);
    // The user can correct the input because it stays as typed. Trimming applies to the name being
    // checked and not to the edit, so "   " remains three spaces.
    QCOMPARE(child<QLineEdit>("userNameEdit")->text(), login);
    QCOMPARE(child<QLineEdit>("surnameEdit")->text(), surname);
}

// The members of the group "Особые" in groupsFile, with the same spelling. A row added here needs
// its name there too, or chooseMember() fails before the check is reached.
void TestLoginForm::refusesGroupNamesThatCannotBeFolders_data()
{
    QTest::addColumn<QString>("member");
    QTest::newRow("the parent folder") << "..";
    QTest::newRow("a device name") << "CON";
    QTest::newRow("a device name with an extension in mixed case") << "Nul.txt";
    QTest::newRow("a numbered device name in small letters") << "lpt1";
    // A typed login would be trimmed, but a name from a group is taken as it stands, so the space
    // at the end makes it unusable. A leading space, as in " Жукова", is accepted.
    QTest::newRow("a trailing space") << "Иванов ";
    QTest::newRow("a path") << "a/b";
    QTest::newRow("a trailing dot") << "Иванов.";
    QTest::newRow("a line break") << "x\ny";
    // An item with empty text can be chosen like any other, so it must be told from the prompt by
    // its index and not by its text.
    QTest::newRow("the empty name") << "";
}

void TestLoginForm::refusesGroupNamesThatCannotBeFolders()
{
    QFETCH(QString, member);
    openForm(OnlyFromGroup, true);
    QByteArray const settingsBefore = fileBytes(settingsFile);
    // Position 2 in groupNames is "Особые". These names reach the form from the groups file and
    // bypass the edits, so the characters that typing filters out, such as a slash or a line
    // break, can occur here.
    chooseGroup(2);
    chooseMember(member);
    QSignalSpy logins(m_form.get(), SIGNAL(login()));

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    clickEnter();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Недопустимое имя пользователя"));
    QCOMPARE(answerer.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answerer.boxes().first().defaultButton, QMessageBox::NoButton);
    QCOMPARE(logins.count(), 0);
    QVERIFY(settings().lastLogin.isEmpty());
    QCOMPARE(fileBytes(settingsFile), settingsBefore);
    // The refused name stays chosen, just as refused typed text stays in its edit.
    QCOMPARE(child<QComboBox>("userNameComboBox")->currentText(), member);
}

// The state column is a keyword that the test compares as text. "no name chosen" matches neither
// branch there and so means the form just as it opens, with groups shown and the prompt selected.
void TestLoginForm::reportsStatesTheFormNeverMakes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QString const broken = QStringLiteral("Некорректное состояние");
    QString const restart = QStringLiteral("Пожалуйста, перезапустите приложение.");
    QTest::newRow("group login with no name chosen")
        << "no name chosen" << int(QMessageBox::Warning) << "Имя пользователя не выбрано"
        << "Пожалуйста, выберите логин из списка.";
    QTest::newRow("custom login on neither page")
        << "unknown page" << int(QMessageBox::Critical) << broken << restart;
    QTest::newRow("neither the groups nor the custom login shown")
        << "nothing shown" << int(QMessageBox::Critical) << broken << restart;
}

// "Войти" is disabled in each of these states, so the slot is called as the click would.
void TestLoginForm::reportsStatesTheFormNeverMakes()
{
    QFETCH(QString, state);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    openForm(Login, true, { { QStringLiteral("lastLogin"), QStringLiteral("ivanov") } });
    if (state == QLatin1String("unknown page")) {
        // Adds an empty third kind of page and makes it current. addWidget() returns the new
        // page's index and the stack takes ownership of the widget.
        auto* pages = child<QStackedWidget>("stackedWidget");
        pages->setCurrentIndex(pages->addWidget(new QWidget));
        // Item 1 is "* Вне списка *" for this login type, and choosing it brings up the custom
        // login. The page was switched beforehand, so the form is left with the custom login shown
        // on a page that is neither of its own.
        child<QComboBox>("groupNameComboBox")->setCurrentIndex(1);
    } else if (state == QLatin1String("nothing shown")) {
        // The custom login is already hidden because the group box is at its prompt, so hiding the
        // groups leaves neither part on screen.
        child<QWidget>("groupsWidget")->hide();
    }
    QSignalSpy logins(m_form.get(), SIGNAL(login()));

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    // The slot is called by name through the meta-object, which needs no access to it from here.
    // The result is false if there is no such slot, so a rename shows up as a failure.
    QVERIFY(QMetaObject::invokeMethod(m_form.get(), "logIn"));
    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(logins.count(), 0);
    // The file still names the user from before the attempt.
    QCOMPARE(storedSettings().value(QStringLiteral("lastLogin")).toString(), QStringLiteral("ivanov"));
}

// The expected list is in the order lastLogin, lastFirstName, lastSurname, the order in which the
// test reads the file. An empty member means that the row logs in with typed text.
void TestLoginForm::storesTheLastUserForEachKindOfLogin_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withGroups");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("stored");

    // "  Петрова " and " Анна-Мария  " are trimmed one by one and then joined: "Петрова
    // Анна-Мария". The separate names are stored trimmed too.
    QTest::newRow("surname and first name are trimmed and joined by one space")
        << int(FirstNameAndSurname) << false << "  Петрова "
        << " Анна-Мария  "
        << "" << QStringLiteral("")
        << QStringList { QStringLiteral("Петрова Анна-Мария"), QStringLiteral("Анна-Мария"),
               QStringLiteral("Петрова") };
    QTest::newRow("surname and first name when only groups are allowed but none exist")
        << int(OnlyFromGroup) << false << "Ким"
        << "Ли"
        << "" << QStringLiteral("")
        << QStringList { QStringLiteral("Ким Ли"), QStringLiteral("Ли"), QStringLiteral("Ким") };
    // Only the outer spaces go; the one before the 2 stays. The stored names must become empty, so
    // that they do not describe a different user than lastLogin does.
    QTest::newRow("a login is trimmed and clears the names")
        << int(Login) << false << ""
        << ""
        << "  ivan_petrov 2 " << QStringLiteral("")
        << QStringList { QStringLiteral("ivan_petrov 2"), QStringLiteral(""), QStringLiteral("") };
    // The leading space is part of the name in the groups file. Were it trimmed, the next start
    // could not find the member again by exact comparison.
    QTest::newRow("a name from a group is taken unchanged")
        << int(OnlyFromGroup) << true << ""
        << ""
        << "" << QStringLiteral(" Жукова")
        << QStringList { QStringLiteral(" Жукова"), QStringLiteral(""), QStringLiteral("") };
    QTest::newRow("a name from a group when typing is allowed too")
        << int(FirstNameAndSurname) << true << ""
        << ""
        << "" << QStringLiteral("Волков")
        << QStringList { QStringLiteral("Волков"), QStringLiteral(""), QStringLiteral("") };
}

void TestLoginForm::storesTheLastUserForEachKindOfLogin()
{
    QFETCH(int, type);
    QFETCH(bool, withGroups);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, login);
    QFETCH(QString, member);
    QFETCH(QStringList, stored);
    // An earlier user is stored in all three fields, so that an expected empty name proves it was
    // cleared and not just never set.
    openForm(LoginType(type), withGroups,
        { { QStringLiteral("lastLogin"), QStringLiteral("Старый Вход") },
            { QStringLiteral("lastSurname"), QStringLiteral("Старый") },
            { QStringLiteral("lastFirstName"), QStringLiteral("Вход") } });
    // Start-up may have filled these edits with the earlier user, and the text typed next must not
    // be added to that.
    child<QLineEdit>("surnameEdit")->clear();
    child<QLineEdit>("firstNameEdit")->clear();
    child<QLineEdit>("userNameEdit")->clear();
    typeText(child<QLineEdit>("surnameEdit"), surname);
    typeText(child<QLineEdit>("firstNameEdit"), firstName);
    typeText(child<QLineEdit>("userNameEdit"), login);
    // A group is chosen only for rows with a member. The typed rows have no groups, so the custom
    // login is already on screen for them.
    if (!member.isEmpty()) {
        chooseGroup(0);
        chooseMember(member);
    }
    QSignalSpy logins(m_form.get(), SIGNAL(login()));
    // The settings must be on disk by the time the signal arrives.
    QJsonObject atSignal;
    // Takes a copy of the file inside the signal. The capture by reference is valid because the
    // click happens before this function returns.
    connect(m_form.get(), &LoginForm::login, this, [&atSignal] { atSignal = storedSettings(); });

    clickEnter();
    QCOMPARE(logins.count(), 1);
    QCOMPARE(m_form->userName(), stored.at(0));
    QJsonObject const file = storedSettings();
    // Equal contents mean that the file was complete when the signal came and that nothing was
    // changed in it afterwards.
    QCOMPARE(atSignal, file);
    QCOMPARE((QStringList { file.value(QStringLiteral("lastLogin")).toString(),
                 file.value(QStringLiteral("lastFirstName")).toString(),
                 file.value(QStringLiteral("lastSurname")).toString() }),
        stored);
    QCOMPARE(file.value(QStringLiteral("lastLogin")).toString(), settings().lastLogin);
    // Settings that have nothing to do with the last user must survive the rewriting of the file.
    QCOMPARE(file.value(QStringLiteral("sectionsPath")).toString(), QStringLiteral("sections"));
    QCOMPARE(file.value(QStringLiteral("loginType")).toString(), loginTypeName(type));
}

void TestLoginForm::acceptsNamesAtTheLengthLimit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("login");
    // Counted in characters of the joined name, so two names of 100 give 201: the space is stored
    // but is not part of the limit of 200.
    QTest::addColumn<int>("storedLength");
    // 54 Cyrillic letters and 147 one-byte characters: 255 bytes, the most a file name may take.
    QTest::newRow("names of 100 and 100 characters")
        << int(FirstNameAndSurname) << repeated(QChar(0x0436), 27) + repeated(QLatin1Char('1'), 73)
        << repeated(QChar(0x0430), 27) + repeated(QLatin1Char('-'), 73) << "" << 201;
    // 204 characters are typed and 200 remain after trimming, so this passes only if the length is
    // checked after the trim.
    QTest::newRow("a login of 200 characters after trimming")
        << int(Login) << ""
        << "" << QStringLiteral("  ") + repeated(QLatin1Char('a'), 200) + QStringLiteral("  ") << 200;
    // 127 letters of two bytes make 254. One more letter would make 256, over the 255 bytes
    // mentioned above, although still far below 200 characters.
    QTest::newRow("a login of 127 Cyrillic letters, 254 bytes as a file name")
        << int(Login) << ""
        << "" << repeated(QChar(0x0436), 127) << 127;
}

void TestLoginForm::acceptsNamesAtTheLengthLimit()
{
    QFETCH(int, type);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, login);
    QFETCH(int, storedLength);
    openForm(LoginType(type), false);
    typeText(child<QLineEdit>("surnameEdit"), surname);
    typeText(child<QLineEdit>("firstNameEdit"), firstName);
    typeText(child<QLineEdit>("userNameEdit"), login);
    QSignalSpy logins(m_form.get(), SIGNAL(login()));
    clickEnter();
    QCOMPARE(logins.count(), 1);
    // Counting what was stored shows that a name at the limit is saved whole and not cut short.
    QCOMPARE(storedSettings().value(QStringLiteral("lastLogin")).toString().size(), storedLength);
}

void TestLoginForm::nextStartPrefillsTheTypedNames()
{
    openForm(FirstNameAndSurname, false);
    typeText(child<QLineEdit>("surnameEdit"), QStringLiteral("Орлова"));
    typeText(child<QLineEdit>("firstNameEdit"), QStringLiteral("Вера"));
    clickEnter();

    // Forgets the values in memory, as the end of the program would. Without this the second form
    // could be filled from settings() and the test would say nothing about the file.
    settings() = TrainingSettings(settingsFile);
    // The overload without arguments, so that the file written by the login is read and not
    // replaced.
    openForm();
    QCOMPARE(child<QLineEdit>("surnameEdit")->text(), QStringLiteral("Орлова"));
    QCOMPARE(child<QLineEdit>("firstNameEdit")->text(), QStringLiteral("Вера"));
    QCOMPARE(m_form->userName(), QStringLiteral("Орлова Вера"));
    QVERIFY(child<QPushButton>("enterButton")->isEnabled());
}

// offeredOnly holds the id of the one group the settings allow; when it is empty, all groups are
// offered. Rows that expect the two prompts are those in which no member may be preselected.
void TestLoginForm::startsWithTheLastGroupMemberChosen_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("lastLogin");
    QTest::addColumn<QString>("offeredOnly");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");

    QString const maths = QStringLiteral("Математики");
    QString const historians = QStringLiteral("Историки");
    // Must equal the id of "Историки" in groupsFile, since the settings refer to groups by id and
    // not by name.
    QString const historiansId = QStringLiteral("{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}");
    QTest::newRow("a member of the first group is chosen with that group")
        << int(OnlyFromGroup) << QStringLiteral("Волков") << QString() << maths << QStringLiteral("Волков");
    QTest::newRow("a member of a later group is chosen with that group")
        << int(OnlyFromGroup) << QStringLiteral("Быкова") << QString() << historians
        << QStringLiteral("Быкова");
    QTest::newRow("a name with a leading space is matched as the groups file has it")
        << int(OnlyFromGroup) << QStringLiteral(" Жукова") << QString() << maths << QStringLiteral(" Жукова");
    QTest::newRow("a name that no group holds leaves the prompt")
        << int(OnlyFromGroup) << QStringLiteral("Петров") << QString() << groupPrompt << loginPrompt;
    QTest::newRow("a name that differs in letter case leaves the prompt")
        << int(OnlyFromGroup) << QStringLiteral("волков") << QString() << groupPrompt << loginPrompt;
    // Волков belongs to "Математики", but only "Историки" is offered. The search for the last user
    // must therefore cover the offered groups and not everything in the registry.
    QTest::newRow("a member of a group that is not offered leaves the prompt")
        << int(OnlyFromGroup) << QStringLiteral("Волков") << historiansId << groupPrompt << loginPrompt;
    // An empty lastLogin means that nobody has logged in. It must not be matched with the empty
    // name that the group "Особые" lists.
    QTest::newRow("no one logged in yet though a group lists an empty name")
        << int(OnlyFromGroup) << QString() << QString() << groupPrompt << loginPrompt;
    // The name exists in a group, yet it is not preselected: this is done only for the type
    // OnlyFromGroup.
    QTest::newRow("the login type starts at the prompt as before")
        << int(Login) << QStringLiteral("Волков") << QString() << groupPrompt << loginPrompt;
    QTest::newRow("the surname and first name type starts at the prompt as before")
        << int(FirstNameAndSurname) << QStringLiteral("Волков") << QString() << groupPrompt << loginPrompt;
}

void TestLoginForm::startsWithTheLastGroupMemberChosen()
{
    QFETCH(int, type);
    QFETCH(QString, lastLogin);
    QFETCH(QString, offeredOnly);
    QFETCH(QString, group);
    QFETCH(QString, name);
    QJsonObject lastUser { { QStringLiteral("lastLogin"), lastLogin } };
    // Both keys are needed together: the first switches off the offer of all groups, the second
    // lists those that remain.
    if (!offeredOnly.isEmpty()) {
        lastUser.insert(QStringLiteral("areAllGroupsAllowed"), false);
        lastUser.insert(QStringLiteral("customGroups"), QJsonArray { offeredOnly });
    }
    openForm(LoginType(type), true, lastUser);

    // Derived from the expected name: a row that expects the login prompt is one in which the
    // names box and the button must stay disabled.
    bool const chosen = name != loginPrompt;
    auto* names = child<QComboBox>("userNameComboBox");
    QCOMPARE(child<QComboBox>("groupNameComboBox")->currentText(), group);
    QCOMPARE(names->currentText(), name);
    QCOMPARE(names->isEnabled(), chosen);
    QVERIFY(!child<QWidget>("customLoginWidget")->isVisible());
    QCOMPARE(child<QPushButton>("enterButton")->isEnabled(), chosen);
    if (!chosen)
        return;
    // The group's other names are offered too, exactly as after choosing the group by hand.
    QUuid const groupId = child<QComboBox>("groupNameComboBox")->currentData().toUuid();
    // The group is looked up by the id stored with the current item, so the test does not depend
    // on where the group stands in the box.
    QCOMPARE(
        itemTexts(names), QStringList { loginPrompt } + GroupRegistry::groupById(groupId).sortedUserNames);
    QSignalSpy logins(m_form.get(), SIGNAL(login()));
    // The preselected name must work without another choice by the user, and must come back
    // unchanged, with its leading space if it has one.
    clickEnter();
    QCOMPARE(logins.count(), 1);
    QCOMPARE(m_form->userName(), lastLogin);
}

// A learner who logs in from a group every day finds their name chosen; once the organiser has
// taken the name out of the groups file, the form asks again.
void TestLoginForm::nextStartChoosesTheLastGroupMemberUntilTheNameLeaves()
{
    openForm(OnlyFromGroup, true);
    chooseGroup(1);
    chooseMember(QStringLiteral("Быкова"));
    clickEnter();
    QCOMPARE(storedSettings().value(QStringLiteral("lastLogin")).toString(), QStringLiteral("Быкова"));

    // As after a restart, the choice can now come only from the settings file, which holds the
    // name but not the group. The group is found through the name.
    settings() = TrainingSettings(settingsFile);
    openForm();
    QCOMPARE(child<QComboBox>("groupNameComboBox")->currentText(), groupNames.at(1));
    QCOMPARE(child<QComboBox>("userNameComboBox")->currentText(), QStringLiteral("Быкова"));
    QVERIFY(child<QPushButton>("enterButton")->isEnabled());

    // Works on a copy, because replace() changes the array in place and groupsFile is shared by
    // the other tests. The quotes make it match the whole name.
    QByteArray const withoutTheName = QByteArray(groupsFile).replace("\"Быкова\"", "\"Ершова\"");
    // Guards the test itself: if the name in groupsFile were ever changed, nothing would be
    // replaced and the last part would start from unaltered groups.
    QVERIFY(withoutTheName != groupsFile);
    QVERIFY(writeFile(QStringLiteral("localData/Groups.json"), withoutTheName));
    // Nobody has logged in since, so the file still names Быкова. It is the missing member, not a
    // missing lastLogin, that must bring back the prompts.
    settings() = TrainingSettings(settingsFile);
    openForm();
    QCOMPARE(child<QComboBox>("groupNameComboBox")->currentText(), groupPrompt);
    QCOMPARE(child<QComboBox>("userNameComboBox")->currentText(), loginPrompt);
    QVERIFY(!child<QComboBox>("userNameComboBox")->isEnabled());
    QVERIFY(!child<QPushButton>("enterButton")->isEnabled());
}

// Three ways to be unusable: no content at all, invalid JSON with a doubled comma, and valid JSON
// whose top level is an array instead of an object.
void TestLoginForm::keepsAnUnreadableSettingsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("an empty file") << QByteArray();
    QTest::newRow("a typo in the JSON")
        << QByteArray(R"({"sectionsPath": "sections",, "loginType": "Login"})");
    QTest::newRow("an array at the top") << QByteArray(R"([{"loginType": "Login"}])");
}

// The organiser's file with a typo must survive a login; only the pre-filling is lost.
void TestLoginForm::keepsAnUnreadableSettingsFile()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(settingsFile, content));
    // No files are prepared, so there are no groups either, and the login type falls back to
    // surname and first name, which is why those edits are filled in below.
    openForm();
    // The flag is set by reading the file at start-up and must stop the login from saving over it.
    QVERIFY(!maySaveSettings());
    typeText(child<QLineEdit>("surnameEdit"), QStringLiteral("Орлова"));
    typeText(child<QLineEdit>("firstNameEdit"), QStringLiteral("Вера"));
    QSignalSpy logins(m_form.get(), SIGNAL(login()));
    clickEnter();
    // The login itself goes ahead: not being able to save is no reason to keep the learner out.
    QCOMPARE(logins.count(), 1);
    QCOMPARE(m_form->userName(), QStringLiteral("Орлова Вера"));
    QCOMPARE(fileBytes(settingsFile), content);
}

void TestLoginForm::createsAMissingSettingsFile()
{
    // The folder has no settings file at all. In contrast to an unreadable one, there is nothing
    // to lose, so saving is allowed and the login creates the file.
    openForm();
    QVERIFY(maySaveSettings());
    typeText(child<QLineEdit>("surnameEdit"), QStringLiteral("Орлова"));
    typeText(child<QLineEdit>("firstNameEdit"), QStringLiteral("Вера"));
    clickEnter();
    QJsonObject const file = storedSettings();
    QCOMPARE(file.value(QStringLiteral("lastLogin")).toString(), QStringLiteral("Орлова Вера"));
    // The login type in use is written out as well, although no file had named it.
    QCOMPARE(file.value(QStringLiteral("loginType")).toString(), QStringLiteral("FirstNameAndSurname"));
}

// The last three columns give the outcome. A name in loggedInAs means one login, a warningTitle
// means one warning, and when both are empty the key must do nothing.
void TestLoginForm::enterKeyDoesWhatTheButtonDoes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withGroups");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("pressedIn");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("loggedInAs");
    QTest::addColumn<QString>("warningTitle");
    QTest::addColumn<QString>("warningText");

    int const returnKey = Qt::Key_Return;
    int const keypadEnter = Qt::Key_Enter;
    QString const none;
    QTest::newRow("Return in the first name field logs in with the typed names")
        << int(FirstNameAndSurname) << false << "Петрова"
        << "Анна" << none << none << "firstNameEdit" << returnKey << "Петрова Анна" << none << none;
    QTest::newRow("the keypad's Enter in the surname field logs in the same way")
        << int(FirstNameAndSurname) << false << "Петрова"
        << "Анна" << none << none << "surnameEdit" << keypadEnter << "Петрова Анна" << none << none;
    QTest::newRow("Return in the login field logs in with the trimmed login")
        << int(Login) << false << none << none << " ann_k " << none << "userNameEdit" << returnKey << "ann_k"
        << none << none;
    QTest::newRow("Return on the focused button logs in")
        << int(Login) << false << none << none << "ann_k" << none << "enterButton" << returnKey << "ann_k"
        << none << none;
    QTest::newRow("Return on a name chosen from a group logs in with it")
        << int(FirstNameAndSurname) << true << none << none << none << "Волков"
        << "userNameComboBox" << returnKey << "Волков" << none << none;
    QTest::newRow("Return with a first name of spaces only warns as the button does")
        << int(FirstNameAndSurname) << false << "Иванова"
        << "   " << none << none << "firstNameEdit" << returnKey << none << "Пустое имя"
        << "Пожалуйста, введите имя.";
    QTest::newRow("Return with a login too long warns as the button does")
        << int(Login) << false << none << none << repeated(QLatin1Char('a'), 201) << none << "userNameEdit"
        << keypadEnter << none << "Слишком длинное имя пользователя"
        << "Пожалуйста, введите корректный логин длиной не больше 200 символов.";
    // The button is disabled here, so the key must not get past it to the warning about an empty
    // login.
    QTest::newRow("Return in an empty login field does nothing, as the disabled button")
        << int(Login) << false << none << none << none << none << "userNameEdit" << returnKey << none << none
        << none;
    QTest::newRow("Return on a group without a chosen name does nothing, as the disabled button")
        << int(FirstNameAndSurname) << true << none << none << none << none << "userNameComboBox" << returnKey
        << none << none << none;
}

void TestLoginForm::enterKeyDoesWhatTheButtonDoes()
{
    QFETCH(int, type);
    QFETCH(bool, withGroups);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, login);
    QFETCH(QString, member);
    QFETCH(QString, pressedIn);
    QFETCH(int, key);
    QFETCH(QString, loggedInAs);
    QFETCH(QString, warningTitle);
    QFETCH(QString, warningText);
    openForm(LoginType(type), withGroups);
    if (withGroups)
        chooseGroup(0);
    else
        child<QComboBox>("groupNameComboBox")->setCurrentIndex(0);
    typeText(child<QLineEdit>("surnameEdit"), surname);
    typeText(child<QLineEdit>("firstNameEdit"), firstName);
    typeText(child<QLineEdit>("userNameEdit"), login);
    // The names are there to choose from only after the group was chosen above.
    if (!member.isEmpty())
        chooseMember(member);
    QSignalSpy logins(m_form.get(), SIGNAL(login()));
    ModalAnswerer answerer;
    // An answer is arranged only where a warning is expected.
    if (!warningTitle.isEmpty())
        answerer.answer(QMessageBox::Ok);

    // The temporary byte array lives until the end of this statement, long enough for the lookup
    // by name.
    QWidget* const target = child<QWidget>(pressedIn.toLatin1().constData());
    target->setFocus();
    // The Enter key of the keypad arrives in Qt as Key_Enter with the keypad modifier, while the
    // main key is Key_Return without it. Both have to work.
    Qt::KeyboardModifiers const modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(logins.count(), loggedInAs.isEmpty() ? 0 : 1);
    if (!loggedInAs.isEmpty()) {
        QCOMPARE(m_form->userName(), loggedInAs);
        QCOMPARE(storedSettings().value(QStringLiteral("lastLogin")).toString(), loggedInAs);
    }
    // Nothing pending means that the arranged answer was used, and the number of boxes below shows
    // that no further one appeared.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.boxes().size(), warningTitle.isEmpty() ? 0 : 1);
    if (!warningTitle.isEmpty()) {
        QCOMPARE(answerer.boxes().first().title, warningTitle);
        QCOMPARE(answerer.boxes().first().text, warningText);
    }
}

// Supplies main() with an application object and runs the class. The moc output is included after
// it because a class with Q_OBJECT that is defined in a source file needs its generated code in
// the same file.
QTEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
