/*
 * Drives a whole MainWindow through start-up, the settings warning, the help menu and the login,
 * and checks both what the user sees and which files change. Tests put their files in place by
 * relative path before they build the window, because start-up looks for settings and sections by
 * itself. After show() the results arrive through the event loop, so they are awaited with the
 * QTRY macros, and logInByName() takes the window past the login page. The settings and the
 * solution registry are shared by the whole process, so init() puts both back before every test
 * and every data row.
 */
#include "loginform.h"
#include "mainwindow.h"
#include "sectionsform.h"
#include "sectionwidget.h"
#include "settings.h"
#include "sharedsyncbar.h"
#include "solutionregistry.h"
#include "userpreferences.h"

#include "boundedfile.h"
#include "menudriver.h"
#include "messagecapture.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "typetext.h"

#include "workingfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Title of both warnings; only the text tells a missing file from one that does not read.
QString const noSettingsTitle = QStringLiteral("Отсутствует файл с настройками");
QString const noSettingsText
    = QStringLiteral("Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. "
                     "Приложение может работать некорректно.");
// %1 takes the current folder, written with the separators of the platform.
QString const noTrainingText = QStringLiteral(
    "В папке «%1» нет обучения: в ней нет файла Settings.json. Запустите программу из меню или "
    "укажите папку обучения: praxel --training ПАПКА. Пока программа работает с настройками по "
    "умолчанию.");

// Searches all descendants and gives null when no object has both this name and type T. Most
// callers use the result at once, so renaming a widget in the client stops the test there.
template <typename T> T* child(QWidget const& parent, char const* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

// Both paths are relative, so they lead to the "sections" and "shared" folders that the tests fill
// beside Settings.json.
QByteArray const trainingSettings = R"({
    "loginType": "FirstNameAndSurname",
    "sectionsPath": "sections",
    "solutionsPath": "shared"
})";

// Two sections of two cases; in the shared folder the user has entered the first case of "Этика".
QByteArray const ethicsSection = R"({
    "cases": [
        {"answerFileName": "Этика Кейс1 Ответ.html", "id": "{11111111-0000-4000-8000-000000000001}",
         "name": "Первый", "questionFileName": "Этика Кейс1 Вопрос.html"},
        {"answerFileName": "Этика Кейс2 Ответ.html", "id": "{11111111-0000-4000-8000-000000000002}",
         "name": "Второй", "questionFileName": "Этика Кейс2 Вопрос.html"}
    ],
    "description": "Про этику.",
    "id": "{aaaaaaaa-0000-4000-8000-000000000001}",
    "name": "Этика"
})";
// The case names repeat those of the other section while every id differs, and the description is
// empty.
QByteArray const parentsSection = R"({
    "cases": [
        {"answerFileName": "Родители Кейс1 Ответ.html", "id": "{22222222-0000-4000-8000-000000000001}",
         "name": "Первый", "questionFileName": "Родители Кейс1 Вопрос.html"},
        {"answerFileName": "Родители Кейс2 Ответ.html", "id": "{22222222-0000-4000-8000-000000000002}",
         "name": "Второй", "questionFileName": "Родители Кейс2 Вопрос.html"}
    ],
    "description": "",
    "id": "{bbbbbbbb-0000-4000-8000-000000000001}",
    "name": "Родители"
})";
// Ties to the fixtures by value: sectionId and caseId are those of "Этика" and its first case, and
// userName is the surname and first name that the tests type, joined by a space. One of the two
// cases is answered, which gives the progress value 1 after login.
QByteArray const sharedEthicsSolution = R"({
    "answers": [
        {"caseId": "{11111111-0000-4000-8000-000000000001}", "fileName": "Этика Кейс1 Ответ.html", "version": 1048576}
    ],
    "sectionId": "{aaaaaaaa-0000-4000-8000-000000000001}",
    "userName": "Иванов Иван"
})";

// Works before the login too, since the form already exists then and holds what start-up found.
QList<Section> foundSections(MainWindow const& window)
{
    return window.findChild<SectionsForm*>()->sections();
}

// Collects the entries in layout order, so index 0 is the first section of the list.
QList<SectionWidget*> sectionEntries(MainWindow const& window)
{
    QList<SectionWidget*> entries;
    QLayout* const layout = child<QWidget>(window, "sectionsList")->layout();
    // A layout item may be a spacer, whose widget() is null; the cast turns that and any other
    // kind of widget into null, and both are passed over.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* entry = qobject_cast<SectionWidget*>(layout->itemAt(i)->widget()))
            entries.append(entry);
    return entries;
}

// Waits for the start-up to set the login form up, then logs in with a typed surname and name.
void logInByName(MainWindow& window, QString const& surname, QString const& firstName)
{
    auto* surnameEdit = child<QLineEdit>(window, "surnameEdit");
    QTRY_VERIFY(surnameEdit->isVisible());
    typeText(surnameEdit, surname);
    typeText(child<QLineEdit>(window, "firstNameEdit"), firstName);
    // The section entries also have a button called "enterButton", so the search starts from the
    // login form and not from the window.
    auto* enter = window.findChild<LoginForm*>()->findChild<QPushButton*>(QStringLiteral("enterButton"));
    // A click on a disabled button does nothing, so this check shows the cause before the waiting
    // below could time out.
    QVERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
    // The shared folder is read behind the window; a learner who waits sees it agreed.
    QTRY_VERIFY(!SolutionRegistry::isLoadingShared() && window.findChild<SharedSyncBar*>()->isHidden());
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data
// supplies the rows for the test of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // These three are called by the framework: the first once before everything, the other two
    // around each test and each data row.
    void initTestCase();
    void init();
    void cleanup();

    void titleCarriesClientVersion();
    void buildsTheFrameAndLogsOneVersionLine();
    void warnsOnceAfterShownWhenSettingsUnreadable_data();
    void warnsOnceAfterShownWhenSettingsUnreadable();
    void readsGoodSettingsSilently();
    void helpMenuTellsTheVersionAndTheLicence();

    void startsOnTheLoginPageAndGetsAPermanentSectionsTabAtLogin();
    void findsTheSectionsBeforeTheLoginAndListsThemAfter();
    void loginGreetsTheUserAndShowsTheSyncedProgress();
    void loginWithoutSettingsShowsAnEmptyList();
    void preferencesThatAreNoRegularFileAreLeftAtLogin_data();
    void preferencesThatAreNoRegularFileAreLeftAtLogin();

private:
    // Held by pointer so that every test gets a new folder and cleanup() can end the old one at a
    // fixed moment.
    std::unique_ptr<WorkingFolder> m_workDir;
};

void TestMainWindow::initTestCase()
{
    // Before any test replaces it: the one settings object of the process names the file by a
    // relative path, so it is the file of whatever folder the program works in.
    QCOMPARE(settings().filePath, QStringLiteral("Settings.json"));
}

void TestMainWindow::init()
{
    m_workDir = std::make_unique<WorkingFolder>();
    // The object outlives a single test, so without this a path or login type read by one test
    // would still be set in the next.
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestMainWindow::cleanup()
{
    // Runs after a failed test as well. The window is a local variable of the test and is already
    // destroyed here, so the folder outlives it.
    m_workDir.reset();
}

void TestMainWindow::titleCarriesClientVersion()
{
    ModalAnswerer answerer;
    // No settings file is written in this test, so a warning will open; its answer is queued
    // beforehand because a modal box would otherwise hold the test up.
    answerer.answer(QMessageBox::Ok);
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvel. Praxel v.") + QStringLiteral(KVK_PROJECT_VERSION));
    QVERIFY(!window.windowIcon().isNull());
    window.show();
    // Ends only when the queued answer has been used, so the warning does not outlast the test.
    QTRY_COMPARE(answerer.pending(), 0);
}

void TestMainWindow::buildsTheFrameAndLogsOneVersionLine()
{
    // Must exist before the window, whose constructor writes the line. The window is never shown
    // here, so only construction is tested.
    MessageCapture capture;
    MainWindow window;
    // Compares the whole list, so a second debug line fails the test just as a missing one does.
    QCOMPARE(capture.debugLines(),
        QStringList { QStringLiteral("KVKit: v. \"%1\"").arg(QStringLiteral(KVK_PROJECT_VERSION)) });

    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QVERIFY(stack && tabs);
    QVERIFY(tabs->tabsClosable());
    // The tabs keep a smaller font of their own and do not take the 14 points of the window.
    QCOMPARE(tabs->font().pointSize(), 10);
    QCOMPARE(window.font().pointSize(), 14);
    QCOMPARE(window.font().family(), QStringLiteral("Segoe UI"));
}

// The first two rows have the same empty content and differ only in "present": no file at all
// against a file of zero bytes. The third breaks off after a colon, and the last is valid JSON
// with an array where an object is needed.
void TestMainWindow::warnsOnceAfterShownWhenSettingsUnreadable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::newRow("no settings file") << QByteArray() << false;
    QTest::newRow("empty settings file") << QByteArray() << true;
    QTest::newRow("malformed settings file") << QByteArray("{\"sectionsPath\": ") << true;
    QTest::newRow("array at the top") << QByteArray("[]") << true;
}

void TestMainWindow::warnsOnceAfterShownWhenSettingsUnreadable()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    // The block also closes the file: QFile flushes and closes in its destructor, so the bytes are
    // on disk before the window is built.
    if (present) {
        QFile file(QStringLiteral("Settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    ModalAnswerer answerer;
    answerer.answerAfterReturn(QMessageBox::Ok);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    // The line above stops at the first box. Running the event loop a little longer gives a second
    // one time to appear and be counted.
    QTest::qWait(50);
    QCOMPARE(answerer.boxes().size(), 1);

    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, noSettingsTitle);
    // A missing file means the client was started outside a training; one that does not read is
    // the organiser's to mend.
    QCOMPARE(box.text,
        present ? noSettingsText : noTrainingText.arg(QDir::toNativeSeparators(QDir::currentPath())));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // No button is the default, neither as requested nor as shown, and the box has to be still
    // open after the keys it was sent.
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QVERIFY(box.openAfterKeys);

    // Start-up neither creates a missing file nor removes one it could not read. For the missing
    // file the next comparison is between empty and empty.
    QCOMPARE(QFile::exists(QStringLiteral("Settings.json")), present);
    QCOMPARE(fileBytes(QStringLiteral("Settings.json")), content);
    // A file that is there but unreadable is the organiser's and must not be replaced.
    QCOMPARE(maySaveSettings(), !present);
}

void TestMainWindow::readsGoodSettingsSilently()
{
    QByteArray const content = R"({"sectionsPath": "sections", "loginType": "Login"})";
    {
        QFile file(QStringLiteral("Settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Emptied so that the value awaited below can only come from the file and not from a default.
    settings().sectionsPath.clear();
    ModalAnswerer answerer;
    // No box is expected, but if one opens this answer closes it, and the check of boxes() fails
    // instead of the test hanging.
    answerer.answer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    QTRY_COMPARE(settings().sectionsPath, QStringLiteral("sections"));
    QCOMPARE(settings().loginType, Login);
    QTest::qWait(50);
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(maySaveSettings());
    // Byte for byte the same, so reading the settings does not write them back in another layout.
    QCOMPARE(fileBytes(QStringLiteral("Settings.json")), content);
}

void TestMainWindow::helpMenuTellsTheVersionAndTheLicence()
{
    // With readable settings no warning opens at start-up, so the one box counted below is the one
    // from the menu.
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ModalAnswerer answerer;
    // Queued before the menu is used, since the box may run its own event loop inside that call.
    answerer.answer(QMessageBox::Ok);

    chooseFromMenu(&window, "helpMenu", "aboutAction");

    QTRY_COMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("О программе"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY2(box.text.startsWith(QStringLiteral("Praxel — тренажёр")), qPrintable(box.text));
    // The two literals are joined at compile time, so KVK_PROJECT_VERSION has to be a string
    // literal.
    QVERIFY2(box.text.contains(QStringLiteral("Версия " KVK_PROJECT_VERSION)), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(box.text));
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    // The login page stays where it was.
    QTRY_VERIFY(child<QLineEdit>(window, "surnameEdit")->isVisible());
}

void TestMainWindow::startsOnTheLoginPageAndGetsAPermanentSectionsTabAtLogin()
{
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    MainWindow window;
    window.show();
    auto* stack = child<QStackedWidget>(window, "stackedWidget");
    auto* tabs = child<QTabWidget>(window, "tabWidget");
    auto* sectionsForm = window.findChild<SectionsForm*>();
    QVERIFY(sectionsForm);
    QCOMPARE(stack->count(), 2);
    QVERIFY(qobject_cast<LoginForm*>(stack->currentWidget()));
    // The main page has index 0, yet the login form is the current page at start.
    QCOMPARE(stack->widget(0), child<QWidget>(window, "mainPage"));
    QVERIFY(!sectionsForm->isVisible());

    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0), sectionsForm);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Список разделов"));
    // The tab widget is closable as a whole, and the style decides on which side the close button
    // sits, so both sides must be empty for the tab to be permanent.
    QVERIFY(!tabs->tabBar()->tabButton(0, QTabBar::LeftSide));
    QVERIFY(!tabs->tabBar()->tabButton(0, QTabBar::RightSide));
    QVERIFY(sectionsForm->isVisible());
}

void TestMainWindow::findsTheSectionsBeforeTheLoginAndListsThemAfter()
{
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    QVERIFY(writeFile(QStringLiteral("sections/Этика.kvs"), ethicsSection));
    // Lies one folder deeper, so finding it shows that subfolders are searched.
    QVERIFY(writeFile(QStringLiteral("sections/sub/Родители.kvs"), parentsSection));
    MainWindow window;
    window.show();
    QTRY_COMPARE(foundSections(window).size(), 2);
    // The order is not alphabetical, as "Р" comes before "Э"; sorting the sections by name would
    // break these two lines.
    QCOMPARE(foundSections(window).at(0).name, QStringLiteral("Этика"));
    QCOMPARE(foundSections(window).at(1).name, QStringLiteral("Родители"));
    // Behind the login page the list is not built yet.
    QVERIFY(sectionEntries(window).isEmpty());
    // The window becomes maximized at login, not at start-up.
    QVERIFY(!window.isMaximized());
    // What the start-up found is listed: the login reads no section again.
    QVERIFY(QDir(QStringLiteral("sections")).removeRecursively());
    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));

    QList<SectionWidget*> const entries = sectionEntries(window);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(child<QGroupBox>(*entries.at(0), "groupBox")->title(), QStringLiteral("Раздел \"Этика\""));
    QCOMPARE(child<QGroupBox>(*entries.at(1), "groupBox")->title(), QStringLiteral("Раздел \"Родители\""));
    // This user has no solution in the shared folder, so both sections offer a start and not a
    // continuation.
    for (SectionWidget* entry : entries)
        QCOMPARE(child<QPushButton>(*entry, "enterButton")->text(), QStringLiteral("Начать"));
}

void TestMainWindow::loginGreetsTheUserAndShowsTheSyncedProgress()
{
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    QVERIFY(writeFile(QStringLiteral("sections/Этика.kvs"), ethicsSection));
    QVERIFY(writeFile(QStringLiteral("sections/sub/Родители.kvs"), parentsSection));
    // The path is made of the user, the section and the section's solution file. The user folder
    // must match the name built from the login, surname first, or the progress would not be found.
    QVERIFY(writeFile(QStringLiteral("shared/Иванов Иван/Этика/Этика.kvsol"), sharedEthicsSolution));
    QVERIFY(writeFile(QStringLiteral("shared/Иванов Иван/Этика/Этика Кейс1 Ответ.html"), "<p>ответ</p>"));

    MainWindow window;
    window.show();
    QTRY_COMPARE(foundSections(window).size(), 2);
    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));

    // The login saves the user's name in the settings file. A missing key would give an empty
    // string here and fail the comparison.
    QCOMPARE(QJsonDocument::fromJson(fileBytes(QStringLiteral("Settings.json")))
                 .object()
                 .value(QStringLiteral("lastLogin"))
                 .toString(),
        QStringLiteral("Иванов Иван"));
    QCOMPARE(child<QLabel>(window, "greetingsLabel")->text(), QStringLiteral("Здравствуйте, Иванов Иван!"));
    QVERIFY(window.isMaximized());
    QCOMPARE(
        child<QStackedWidget>(window, "stackedWidget")->currentWidget(), child<QWidget>(window, "mainPage"));
    QCOMPARE(child<QTabWidget>(window, "tabWidget")->currentWidget(), window.findChild<SectionsForm*>());

    QList<SectionWidget*> const entries = sectionEntries(window);
    // One of the two cases is answered, so the button offers to continue and the bar stands at 1.
    // The other section has no solution and keeps the text for a start.
    QCOMPARE(child<QPushButton>(*entries.at(0), "enterButton")->text(), QStringLiteral("Продолжить"));
    QCOMPARE(child<QProgressBar>(*entries.at(0), "progressBar")->value(), 1);
    QCOMPARE(child<QPushButton>(*entries.at(1), "enterButton")->text(), QStringLiteral("Начать"));
    // The shared answer has been brought to the local computer.
    QCOMPARE(fileBytes(QStringLiteral("localData/Иванов Иван/Этика/Этика Кейс1 Ответ.html")),
        QByteArray("<p>ответ</p>"));
}

void TestMainWindow::preferencesThatAreNoRegularFileAreLeftAtLogin_data()
{
    QTest::addColumn<bool>("regular");
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<int>("textSize");
    // Rows whose file must be ignored expect this value, while the regular file expects the 150
    // written in it.
    int const byDefault = UserPreferences::defaultTextSize;
    // The kind is not used in this row: with "regular" true the test writes an ordinary file.
    QTest::newRow("a regular file gives its size") << true << HostileFile::Folder << 150;
    QTest::newRow("a named pipe is not waited on") << false << HostileFile::Pipe << byDefault;
    QTest::newRow("a link to a pipe is not waited on") << false << HostileFile::LinkToPipe << byDefault;
    QTest::newRow("a link to the endless device is not read")
        << false << HostileFile::LinkToZero << byDefault;
    QTest::newRow("a folder is not read") << false << HostileFile::Folder << byDefault;
    QTest::newRow("a file larger than any preferences is not read")
        << false << HostileFile::Oversize << byDefault;
}

// The client starts, the learner logs in and sees the sections, with the default preferences
// unless the file is a regular one.
void TestMainWindow::preferencesThatAreNoRegularFileAreLeftAtLogin()
{
    QFETCH(bool, regular);
    QFETCH(HostileFile, kind);
    QFETCH(int, textSize);
    // Only rows that need Unix file types are skipped where those are lacking; the others run
    // everywhere.
    if (!regular && needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    QVERIFY(writeFile(QStringLiteral("sections/Этика.kvs"), ethicsSection));
    QString const preferences = QStringLiteral("localData/Иванов Иван/") + UserPreferences::fileName;
    QByteArray const content = R"({"textSize": 150})";
    // Whatever its kind, the file takes the exact path where the preferences of this user are
    // looked for.
    QVERIFY(regular ? writeFile(preferences, content)
                    : makeHostileFile(kind, preferences, MaxDocumentFileSize, content));

    MainWindow window;
    window.show();
    QTRY_COMPARE(foundSections(window).size(), 1);
    // Getting through the login is part of the test: opening a pipe that nobody writes to would
    // block, and the endless device never reaches its end.
    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));

    QCOMPARE(child<QLabel>(window, "greetingsLabel")->text(), QStringLiteral("Здравствуйте, Иванов Иван!"));
    QCOMPARE(sectionEntries(window).size(), 1);
    QCOMPARE(userPreferences().textSize, textSize);
    // The login must not remove or replace the odd file. exists() follows a link to its target, so
    // the link itself is asked about first.
    QVERIFY(QFileInfo(preferences).isSymLink() || QFileInfo::exists(preferences));
}

void TestMainWindow::loginWithoutSettingsShowsAnEmptyList()
{
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    // The warning is modal and takes the input, so it must be answered before anything is typed
    // into the login form.
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, noSettingsTitle);
    logInByName(window, QStringLiteral("Петрова"), QStringLiteral("Мария"));

    QCOMPARE(child<QLabel>(window, "greetingsLabel")->text(), QStringLiteral("Здравствуйте, Петрова Мария!"));
    QCOMPARE(
        child<QStackedWidget>(window, "stackedWidget")->currentWidget(), child<QWidget>(window, "mainPage"));
    QVERIFY(sectionEntries(window).isEmpty());
    // The login makes the user's local folder even when no training was found.
    QVERIFY(QFileInfo(QStringLiteral("localData/Петрова Мария")).isDir());
}

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so its moc output has to be included below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
