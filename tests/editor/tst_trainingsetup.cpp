// A training set up through the editor's forms only, as the organiser's guide tells it, and then
// opened by the client as a learner would; the settings form and the groups editor one behaviour
// at a time.
#include "editorwindow.h"
#include "training/classlistdialog.h"
#include "training/groupsdialog.h"
#include "training/trainingsettingsform.h"

#include "loginform.h"
#include "mainwindow.h"
#include "settings.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include "editorfixture.h"
#include "jsonfile.h"
#include "modalanswerer.h"
#include "settingsplace.h"
#include "testfiles.h"
#include "typetext.h"
#include "windowdriver.h"
#include "workingfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCodec>

namespace {

// The search goes through all descendants, so a widget is found by its object name however deep
// its layout puts it. A miss is warned about by name, because many callers use the pointer at
// once.
template <class T> T* child(QWidget* parent, char const* name)
{
    auto* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qWarning("no child %s", name);
    return found;
}

// A failed QVERIFY2 leaves this helper and not the test that called it: the test is marked as
// failed and goes on with its next line. The button must be enabled, since a mouse click on a
// disabled one would do nothing and the cause would be hard to find.
void click(QWidget* parent, char const* button)
{
    auto* pushButton = child<QPushButton>(parent, button);
    QVERIFY2(pushButton != nullptr && pushButton->isEnabled(), button);
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

// The button is looked up by its standard role, so the caption and its language do not matter.
void clickBoxButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    QPushButton* const button = child<QDialogButtonBox>(dialog, "buttonBox")->button(which);
    QVERIFY(button != nullptr && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the next file dialog, for a folder or a file, by going to the folder of `path` and
// typing its name, as an organiser would; a form left open beside the window is not touched.
void answerFileDialog(ModalAnswerer& answerer, QString const& path)
{
    // The handler runs later, when a dialog comes up, so it holds its own copy of the path and the
    // caller's string need not live that long.
    answerer.handleDialogIf([path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr)
            return false;
        // A folder not made yet is typed as part of the name, as the dialog lets a user do.
        QDir folder = QFileInfo(path).absoluteDir();
        // With the folder sections present and Знакомство in it not yet made, one step up lands in
        // sections, and the name typed below becomes Знакомство/Знакомство.kvs.
        while (!folder.exists() && folder.cdUp()) { }
        dialog->setDirectory(folder.absolutePath());
        // This field belongs to Qt's own file dialog; a native dialog of the platform has no such
        // child.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder.relativeFilePath(path));
        // QFileDialog declares accept() protected while QDialog has it public, so the call goes
        // through the base class and still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        // The dialog may refuse the typed name and stay open. Rejecting it ends its event loop, so
        // that the test fails on a later check and does not hang.
        if (dialog->isVisible()) {
            dialog->reject();
            qWarning("the file dialog stayed open");
        }
        return true;
    });
}

// Picks the entry of the combo box that holds `text` with the arrow keys.
void chooseIn(QComboBox* combo, QString const& text)
{
    // The match is on the start of the entry, so a caller gives the leading words and the entry
    // may go on with an explanation.
    QVERIFY(combo->findText(text, Qt::MatchStartsWith) >= 0);
    // The loop below only moves down, so the selection has to start at the top whatever was chosen
    // before.
    QTest::keyClick(combo, Qt::Key_Home);
    while (!combo->currentText().startsWith(text) && combo->currentIndex() < combo->count() - 1)
        QTest::keyClick(combo, Qt::Key_Down);
    // The keys pass over a disabled entry, so being in the list is not enough: this checks that
    // the entry was really selected.
    QVERIFY(combo->currentText().startsWith(text));
}

QStringList itemTexts(QListWidget const* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// A table gives a null item for a cell that was never filled, so the column asked for needs an
// item in every row, if only one with empty text.
QStringList tableColumn(QTableWidget const* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, column)->text());
    return texts;
}

QJsonObject jsonOf(QString const& path)
{
    QJsonObject object;
    readJSON(path, object);
    return object;
}

// What a preview of a class list showed, and what the test then answered.
struct Preview {
    // Names and problems run in parallel, one entry for each row of the preview; a row that will
    // be imported has an empty problem.
    QStringList names;
    QStringList problems;
    QString rejected;
    // The content of the groups file, read before the preview is answered, so a test can tell
    // whether showing the preview already wrote something.
    QString groupsFileWhileShown;
};

// Answers the next class list preview: notes what it shows, names the group, takes it.
void importInto(
    ModalAnswerer& answerer, Preview& preview, QString const& groupName, QString const& groupsFile)
{
    // The preview is filled through a reference when the dialog appears, so the caller's object
    // must outlive that moment; the two strings are copied.
    answerer.handleDialogIf([&preview, groupName, groupsFile](QWidget* widget) {
        auto* dialog = qobject_cast<ClassListDialog*>(widget);
        if (dialog == nullptr)
            return false;
        auto* table = child<QTableWidget>(dialog, "previewTable");
        // Everything is read before Ok is clicked, since the click may close the dialog. Column 1
        // holds the joined surname and first name, column 2 the reason a row is refused.
        preview.names = tableColumn(table, 1);
        preview.problems = tableColumn(table, 2);
        preview.rejected = child<QLabel>(dialog, "rejectedLabel")->text();
        preview.groupsFileWhileShown = QString::fromUtf8(fileBytes(groupsFile));
        auto* nameEdit = child<QLineEdit>(dialog, "groupNameEdit");
        nameEdit->clear();
        typeText(nameEdit, groupName);
        // The helper insists on an enabled button, so this also checks that a refused row does not
        // stop the rest of the list from being taken.
        clickBoxButton(dialog, QDialogButtonBox::Ok);
        return true;
    });
}

// A header and three learners, separated by semicolons, in the Windows Cyrillic encoding and not
// in UTF-8. The second surname holds a slash, which no folder name can. Surname and first name
// make up the name, as in «Петрова Анна»; the birth date is not part of it.
QByteArray const classList
    = QTextCodec::codecForName("windows-1251")
          ->fromUnicode(QStringLiteral("Фамилия;Имя;Дата "
                                       "рождения\r\nПетрова;Анна;01.02.2015\r\nИва/"
                                       "нов;Пётр;03.04.2015\r\nСоколов;Илья;05.06.2015\r\n"));

} // namespace

// The tests each build their own temporary folder, and what they do to the solution registry is
// undone after each one, so they can run alone or in a different order.
class TestTrainingSetup : public QObject {
    Q_OBJECT
    // What the windows remember goes to a folder of the test's own.
    SettingsPlace settingsPlace;

private slots:
    void initTestCase();
    void cleanup();

    void aTrainingMadeThroughTheFormsOpensInTheClient();
    void theSettingsFormStoresEveryKeyAndKeepsTheOthers();
    void foldersOutsideTheTrainingAreStoredWhole();
    void aFolderWithSettingsIsNotMadeANewTraining();
    void theGroupsEditorRefusesANameThatCannotBeAFolder_data();
    void theGroupsEditorRefusesANameThatCannotBeAFolder();
    void theGroupsEditorMakesGroupsWithIdsOfTheirOwn();
    void settingsThatDoNotReadAreNotOpened();
};

// The tests close forms and windows while they go on running event loops; without this, closing
// the last window would ask the application to quit in the middle of a test.
void TestTrainingSetup::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

// Qt Test calls this after each test function and each data row, failed ones too, so solutions
// held by the registry do not reach the next test.
void TestTrainingSetup::cleanup()
{
    SolutionRegistry::resetForTests();
}

// One long path: make the training, import a group, limit the login to it, write a section, then
// log in as an imported learner. Each stage works on the files the stage before it wrote, so the
// order cannot be changed, and an early failure explains the later ones.
void TestTrainingSetup::aTrainingMadeThroughTheFormsOpensInTheClient()
{
    QTemporaryDir dir;
    QString const training = dir.filePath(QStringLiteral("Обучение 5Б"));
    QString const csv = dir.filePath(QStringLiteral("5Б.csv"));
    QVERIFY(QDir().mkpath(training));
    QVERIFY(writeFile(csv, classList));
    QString const groupsFile = QDir(training).filePath(QStringLiteral("shared/Groups.json"));

    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    // The answer is queued before the action is triggered, because the trigger does not return
    // while the file dialog is open.
    answerFileDialog(answerer, training);
    Drive::trigger(&window, "newTrainingAction");
    // Nothing left pending means that the expected dialog did come up and was answered.
    QCOMPARE(answerer.pending(), 0);
    auto* form = window.findChild<TrainingSettingsForm*>();
    QVERIFY(form != nullptr && form->isVisible());
    QCOMPARE(window.sectionsFolder(), QDir(training).filePath(QStringLiteral("sections")));

    // The settings: learners choose their names from the group only.
    chooseIn(child<QComboBox>(form, "loginTypeCombo"), QStringLiteral("Только из группы"));
    click(form, "editGroupsButton");
    auto* groups = form->findChild<GroupsDialog*>();
    QVERIFY(groups != nullptr && groups->isVisible());
    Preview preview;
    // One click on the import button opens two dialogs in turn, the file dialog and then the
    // preview, so both answers are queued beforehand and in that order.
    answerFileDialog(answerer, csv);
    importInto(answerer, preview, QStringLiteral("5Б"), groupsFile);
    click(groups, "importButton");
    QCOMPARE(answerer.pending(), 0);
    // The preview shows the refused row too, in its place in the file, so the organiser can see
    // which line needs mending.
    QCOMPARE(preview.names,
        QStringList({ QStringLiteral("Петрова Анна"), QStringLiteral("Ива/нов Пётр"),
            QStringLiteral("Соколов Илья") }));
    // The learner's name becomes the name of a folder for answers, so only the middle row, the one
    // with the slash, has a problem.
    QCOMPARE(preview.problems,
        QStringList({ QString(), QStringLiteral("не может стать именем папки ответов"), QString() }));
    QCOMPARE(preview.rejected, QStringLiteral("Не войдут в группу (1): «Ива/нов Пётр»."));
    // Showing the preview must not write anything: none of the imported learners may be in the
    // groups file while it is still open.
    QVERIFY2(!preview.groupsFileWhileShown.contains(QStringLiteral("Петрова")),
        qPrintable(preview.groupsFileWhileShown));
    QCOMPARE(itemTexts(child<QListWidget>(groups, "groupList")), QStringList { QStringLiteral("5Б") });
    // Two of the three rows went in; «Ива/нов Пётр» was left out and not altered to fit.
    QCOMPARE(itemTexts(child<QListWidget>(groups, "userList")),
        QStringList({ QStringLiteral("Петрова Анна"), QStringLiteral("Соколов Илья") }));
    // Saving the groups closes their dialog but leaves the settings form open, and the form must
    // then offer the new group without being opened again.
    clickBoxButton(groups, QDialogButtonBox::Save);
    QVERIFY(!groups->isVisible());

    // Only the imported group is offered.
    QTest::mouseClick(child<QCheckBox>(form, "allGroupsCheck"), Qt::LeftButton);
    auto* offered = child<QListWidget>(form, "groupList");
    QCOMPARE(itemTexts(offered), QStringList { QStringLiteral("5Б") });
    offered->item(0)->setCheckState(Qt::Checked);
    clickBoxButton(form, QDialogButtonBox::Save);
    QVERIFY(!form->isVisible());
    // No message box was shown since the answerer was made, so both saves went through without a
    // warning or a question.
    QVERIFY(answerer.boxes().isEmpty());

    // One section, in a folder of its own that the dialog names and the save makes.
    answerFileDialog(answerer, QDir(training).filePath(QStringLiteral("sections/Знакомство/Знакомство.kvs")));
    Drive::trigger(&window, "newSectionAction");
    QCOMPARE(answerer.pending(), 0);
    Drive::retype(&window, "nameEdit", QStringLiteral("Знакомство с классом"));
    Drive::click(&window, "addCaseButton");
    Drive::retype(&window, "caseNameEdit", QStringLiteral("Первый день"));
    Drive::typeDocument(&window, "questionEditor", QStringLiteral("Как вы начнёте первый урок?"));
    Drive::typeDocument(&window, "answerEditor", QStringLiteral("С имён."));
    Drive::trigger(&window, "saveAction");
    QVERIFY(answerer.boxes().isEmpty());
    // The window drops its modified mark once the section is saved; the check after it makes sure
    // that the file is really there, in a folder the test never made itself.
    QVERIFY(!window.isWindowModified());
    QVERIFY(
        QFileInfo(QDir(training).filePath(QStringLiteral("sections/Знакомство/Знакомство.kvs"))).isFile());

    // The settings as written: the training's own places, relative; the group by its braced id.
    QJsonObject const settingsJson = jsonOf(QDir(training).filePath(QStringLiteral("Settings.json")));
    QJsonObject const groupsJson = jsonOf(groupsFile);
    QString const groupId = groupsJson.value(QStringLiteral("groups"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("id"))
                                .toString();
    // Reading the id as a QUuid and writing it out again gives the lower-case form in braces, so
    // an id stored without braces or in capitals would fail here.
    QCOMPARE(groupId, QUuid(groupId).toString());
    // The settings refer to the group by id and not by name, in the very spelling the groups file
    // uses.
    QCOMPARE(settingsJson.value(QStringLiteral("customGroups")).toArray(), QJsonArray { groupId });
    QCOMPARE(settingsJson.value(QStringLiteral("sectionsPath")).toString(), QStringLiteral("sections"));

    // The learner logs in from that group and opens the section.
    CurrentFolder const entered(training);
    QVERIFY(entered.isEntered());
    // The settings are shared by the whole process. They are read anew, and the registry emptied,
    // before the client's window is made, so that the window starts from the files the editor
    // wrote.
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
    MainWindow client;
    client.show();
    // The sections turn up some time after the window is shown, so the check is repeated until it
    // holds or times out.
    QTRY_COMPARE(foundSections(client).size(), 1);
    auto* login = client.findChild<LoginForm*>();
    auto* groupBox = child<QComboBox>(login, "groupNameComboBox");
    // findText gives -1 for a missing entry, and the first entry, at 0, is not accepted as the
    // group either.
    QTRY_VERIFY(groupBox->isEnabled() && groupBox->findText(QStringLiteral("5Б")) > 0);
    chooseIn(groupBox, QStringLiteral("5Б"));
    auto* names = child<QComboBox>(login, "userNameComboBox");
    // The names can be chosen only after the group has been, so the box is waited for and not used
    // at once.
    QTRY_VERIFY(names->isEnabled());
    chooseIn(names, QStringLiteral("Петрова Анна"));
    QTest::mouseClick(child<QPushButton>(login, "enterButton"), Qt::LeftButton);
    // The entry is opened after the wait for the shared folder, so that the section does not open
    // while that work is still going on.
    waitForSharedFolder(client);
    openEntry(client, 0);
    TrainingForm* const section = currentForm(client);
    QVERIFY(section != nullptr);
    clickOnShownPage(*section, QStringLiteral("startButton"));
    QCOMPARE(shownPageName(*section), QStringLiteral("QuestionPage"));
    // The question typed in the editor has to come out in the learner's window, which proves that
    // the document was saved where the client looks for it.
    auto* question = shownPageOf(*section)->findChild<QTextBrowser*>(QStringLiteral("questionBrowser"));
    QVERIFY(question->toPlainText().contains(QStringLiteral("Как вы начнёте первый урок?")));
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(client.close());
    // For a login from a group the remembered login is the full name that was picked. It is read
    // from the file after the client has closed, not from the settings in memory.
    QCOMPARE(jsonOf(QStringLiteral("Settings.json")).value(QStringLiteral("lastLogin")).toString(),
        QStringLiteral("Петрова Анна"));
}

// Starts from a settings file that already has values, changes some of them through the form and
// compares the whole file afterwards, so a key lost, added or altered by mistake shows up.
void TestTrainingSetup::theSettingsFormStoresEveryKeyAndKeepsTheOthers()
{
    QTemporaryDir dir;
    QString const settingsPath = dir.filePath(QStringLiteral("Settings.json"));
    // The file names a group although there is no groups file, and has two keys the form does not
    // know, one of them with a nested value. All three must survive the save.
    QVERIFY(writeFile(settingsPath, R"({
        "loginType": "Login", "sectionsPath": "старые", "lastLogin": "ivanov",
        "areAllGroupsAllowed": false, "customGroups": ["{00000000-0000-4000-8000-0000000000aa}"],
        "комментарий": "для 5Б", "newerKey": [1, {"a": true}]
    })"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("разделы/весна"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ответы"))));

    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    answerFileDialog(answerer, settingsPath);
    Drive::trigger(&window, "trainingSettingsAction");
    auto* form = window.findChild<TrainingSettingsForm*>();
    QVERIFY(form != nullptr && form->isVisible());
    // Only the first five letters, the word «Логин» itself, are compared, because the entry may go
    // on after them.
    QCOMPARE(child<QComboBox>(form, "loginTypeCombo")->currentText().left(5), QStringLiteral("Логин"));
    QCOMPARE(child<QLineEdit>(form, "lastLoginEdit")->text(), QStringLiteral("ivanov"));
    // A group the groups file lacks stays ticked, shown as such.
    QCOMPARE(itemTexts(child<QListWidget>(form, "groupList")),
        QStringList {
            QStringLiteral("{00000000-0000-4000-8000-0000000000aa} (этой группы нет в файле групп)") });

    answerFileDialog(answerer, dir.filePath(QStringLiteral("разделы/весна")));
    click(form, "sectionsPathButton");
    answerFileDialog(answerer, dir.filePath(QStringLiteral("ответы")));
    click(form, "solutionsPathButton");
    // Unlike the two folders, this file was not made beforehand: a groups file that does not exist
    // yet may be chosen.
    answerFileDialog(answerer, dir.filePath(QStringLiteral("Группы.json")));
    click(form, "groupsPathButton");
    QCOMPARE(answerer.pending(), 0);
    chooseIn(child<QComboBox>(form, "loginTypeCombo"), QStringLiteral("Фамилия и имя"));
    // The file had areAllGroupsAllowed as false, so one click turns it to true. The list of chosen
    // groups must stay in the file all the same.
    QTest::mouseClick(child<QCheckBox>(form, "allGroupsCheck"), Qt::LeftButton);
    Drive::retype(form, "lastSurnameEdit", QStringLiteral("Петрова"));
    clickBoxButton(form, QDialogButtonBox::Save);
    QVERIFY(!form->isVisible());

    QJsonObject const stored = jsonOf(settingsPath);
    // Folders chosen inside the training are expected as relative paths. The old login stays
    // although the login type has changed, and the first name nobody typed is stored as an empty
    // string.
    QJsonObject expected = QJsonDocument::fromJson(R"({
        "loginType": "FirstNameAndSurname", "sectionsPath": "разделы/весна", "solutionsPath": "ответы",
        "groupsPath": "Группы.json", "areAllGroupsAllowed": true,
        "customGroups": ["{00000000-0000-4000-8000-0000000000aa}"],
        "lastLogin": "ivanov", "lastSurname": "Петрова", "lastFirstName": "",
        "комментарий": "для 5Б", "newerKey": [1, {"a": true}]
    })")
                               .object();
    // Whole objects are compared: the order of the keys does not matter, but one key too many or
    // too few fails.
    QCOMPARE(stored, expected);
    // The open window must follow the new sections folder as soon as the settings are saved,
    // without being opened again.
    QCOMPARE(window.sectionsFolder(), dir.filePath(QStringLiteral("разделы/весна")));
    QVERIFY(answerer.boxes().isEmpty());
}

// The form is built on a settings file that does not exist and is never shown, because only its
// two path conversions are under test.
void TestTrainingSetup::foldersOutsideTheTrainingAreStoredWhole()
{
    QTemporaryDir training;
    QTemporaryDir share;
    TrainingSettingsForm form(TrainingSettings(training.filePath(QStringLiteral("Settings.json"))));
    QCOMPARE(form.storedPath(training.filePath(QStringLiteral("a/b"))), QStringLiteral("a/b"));
    QCOMPARE(form.storedPath(share.filePath(QStringLiteral("solutions"))),
        share.filePath(QStringLiteral("solutions")));
    // A neighbour whose path begins with the same letters: for a training in /tmp/abc it is
    // /tmp/abc-сосед/x. Comparing bare text would take it for a folder inside, so the match must
    // end at a whole folder name.
    QCOMPARE(form.storedPath(training.path() + QStringLiteral("-сосед/x")),
        training.path() + QStringLiteral("-сосед/x"));
    // The way back: a stored relative path is resolved against the training's folder, not against
    // the current folder of the process.
    QCOMPARE(form.resolved(QStringLiteral("a/b")), training.filePath(QStringLiteral("a/b")));
}

void TestTrainingSetup::aFolderWithSettingsIsNotMadeANewTraining()
{
    QTemporaryDir dir;
    QByteArray const before = R"({"sectionsPath": "мои"})";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Settings.json")), before));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    // Two answers in the order of the dialogs: the folder is chosen first, and then the warning
    // about it is confirmed.
    answerFileDialog(answerer, dir.path());
    answerer.answer(QMessageBox::Ok);
    Drive::trigger(&window, "newTrainingAction");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Новое обучение"));
    // Only the start of the message is compared; the folder in it is written with the separators
    // of the platform the test runs on.
    QVERIFY2(answerer.boxes().first().text.startsWith(
                 QStringLiteral("В папке «%1» уже есть файл настроек Settings.json")
                     .arg(QDir::toNativeSeparators(dir.path()))),
        qPrintable(answerer.boxes().first().text));
    // The refusal has to come before anything is made: the file is the same byte for byte, no form
    // is open and no sections folder has appeared.
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("Settings.json"))), before);
    QVERIFY(window.findChild<TrainingSettingsForm*>() == nullptr);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sections"))));
}

void TestTrainingSetup::theGroupsEditorRefusesANameThatCannotBeAFolder_data()
{
    // A row gives the name to type and the message expected under the field; an empty message
    // means that the name is accepted.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The row has no condition on the platform, so the name is refused on Linux just as on
    // Windows.
    QTest::newRow("a Windows device name")
        << QStringLiteral("AUX") << QStringLiteral("«AUX» не подходит: не может стать именем папки ответов.");
    QTest::newRow("a slash") << QStringLiteral(
        "Петров/Иван") << QStringLiteral("«Петров/Иван» не подходит: не может стать именем папки ответов.");
    QTest::newRow("a name the group has")
        << QStringLiteral("Абрамов Олег") << QStringLiteral("«Абрамов Олег» не подходит: уже есть в группе.");
    // The message quotes an empty name, since the spaces are trimmed before the name is judged.
    QTest::newRow("a name of spaces only")
        << QStringLiteral("   ") << QStringLiteral("«» не подходит: имя пустое.");
    QTest::newRow("a plain name") << QStringLiteral("Волкова Анна") << QString();
}

// Types one name into a group that already has a learner, then saves and loads the file again, so
// that both the message and the stored result are checked for each row.
void TestTrainingSetup::theGroupsEditorRefusesANameThatCannotBeAFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QString const groupsFile = dir.filePath(QStringLiteral("Groups.json"));
    QVERIFY(writeFile(groupsFile, R"({"groups": [{"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}",
        "name": "Учителя", "userNames": ["Абрамов Олег"]}]})"));
    GroupsDraft draft;
    QString problem;
    QVERIFY(draft.load(groupsFile, problem));
    GroupsDialog dialog(draft);
    dialog.show();
    auto* nameEdit = child<QLineEdit>(&dialog, "userNameEdit");
    typeText(nameEdit, name);
    // Return in the field must add the name and not press the dialog's default button, hence the
    // check that the dialog is still open.
    QTest::keyClick(nameEdit, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(child<QLabel>(&dialog, "userProblemLabel")->text(), shown);
    QStringList expected { QStringLiteral("Абрамов Олег") };
    if (shown.isEmpty())
        expected.append(name);
    QCOMPARE(itemTexts(child<QListWidget>(&dialog, "userList")), expected);

    // A refused name left in the field does not block saving; it is simply not in the file.
    clickBoxButton(&dialog, QDialogButtonBox::Save);
    QList<Group> const saved = Group::load(groupsFile);
    QCOMPARE(saved.size(), 1);
    // Editing a group's learners must keep its id, because the settings refer to groups by it.
    QCOMPARE(saved.first().id, QUuid(QStringLiteral("{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}")));
    QCOMPARE(saved.first().userNames, QSet<QString>(expected.begin(), expected.end()));
}

void TestTrainingSetup::theGroupsEditorMakesGroupsWithIdsOfTheirOwn()
{
    QTemporaryDir dir;
    QString const groupsFile = dir.filePath(QStringLiteral("Groups.json"));
    GroupsDraft draft;
    QString problem;
    // A groups file that does not exist yet loads as an empty draft and is not an error.
    QVERIFY(draft.load(groupsFile, problem));
    ModalAnswerer answerer;
    GroupsDialog dialog(draft);
    dialog.show();
    // Both groups get the same two learners, as a name has to be unique only within its group.
    // After the loop the second group, «Уйдёт», is the current one, so the removals below apply to
    // it.
    for (QString const& group : { QStringLiteral("Учителя математики"), QStringLiteral("Уйдёт") }) {
        click(&dialog, "addGroupButton");
        Drive::retype(&dialog, "groupNameEdit", group);
        for (QString const& name : { QStringLiteral("Абрамов Олег"), QStringLiteral("Волкова Анна") }) {
            Drive::retype(&dialog, "userNameEdit", name);
            click(&dialog, "addUserButton");
        }
    }
    auto* users = child<QListWidget>(&dialog, "userList");
    users->setCurrentRow(0);
    click(&dialog, "removeUserButton");
    QCOMPARE(itemTexts(users), QStringList { QStringLiteral("Волкова Анна") });
    // Removing a group asks first, so the answer is queued before the click. The question counts
    // one learner, since one of the two was removed just above.
    answerer.answer(QMessageBox::Yes);
    click(&dialog, "removeGroupButton");
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text,
        QStringLiteral("Удалить группу «Уйдёт» и её список (1 чел.)? Файл будет изменён при сохранении."));
    // Adding and removing so far has changed only the draft; the file appears when it is saved.
    QVERIFY(!QFileInfo::exists(groupsFile));

    clickBoxButton(&dialog, QDialogButtonBox::Save);
    QVERIFY(!dialog.isVisible());
    QJsonArray const groups = jsonOf(groupsFile).value(QStringLiteral("groups")).toArray();
    QCOMPARE(groups.size(), 1);
    QJsonObject const group = groups.first().toObject();
    QCOMPARE(group.value(QStringLiteral("name")).toString(), QStringLiteral("Учителя математики"));
    QString const id = group.value(QStringLiteral("id")).toString();
    // The null check is needed beside the next one, because a null id also stays the same when
    // read and written again.
    QVERIFY(!QUuid(id).isNull());
    QCOMPARE(id, QUuid(id).toString());
    // The first group still has both learners, so the removal from the second one did not touch
    // it.
    QCOMPARE(Group::load(groupsFile).first().userNames,
        QSet<QString>({ QStringLiteral("Абрамов Олег"), QStringLiteral("Волкова Анна") }));
}

// The text lacks a comma after the login type, so it is not JSON. The editor must say so, open no
// form and leave the file as it was for the organiser to mend by hand.
void TestTrainingSetup::settingsThatDoNotReadAreNotOpened()
{
    QTemporaryDir dir;
    QString const settingsPath = dir.filePath(QStringLiteral("Settings.json"));
    QByteArray const broken = "{\n  \"loginType\": \"Login\"\n  \"sectionsPath\": \"s\"\n}\n";
    QVERIFY(writeFile(settingsPath, broken));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    answerFileDialog(answerer, settingsPath);
    answerer.answer(QMessageBox::Ok);
    Drive::trigger(&window, "trainingSettingsAction");
    QCOMPARE(answerer.boxes().size(), 1);
    // What follows the colon is the reason given for the failure, whose wording this test does not
    // fix.
    QVERIFY2(
        answerer.boxes().first().text.startsWith(
            QStringLiteral("Файл настроек «%1» не читается: ").arg(QDir::toNativeSeparators(settingsPath))),
        qPrintable(answerer.boxes().first().text));
    QVERIFY(window.findChild<TrainingSettingsForm*>() == nullptr);
    QCOMPARE(fileBytes(settingsPath), broken);
}

// The macro supplies main() with a QApplication, which the widgets need. The moc file is included
// below because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTrainingSetup)
#include "tst_trainingsetup.moc"
