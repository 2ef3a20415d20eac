// The demo training end to end, on a copy laid out as the user guide tells an organiser to: every
// section opens in a training form, and a learner who logs in through the real login form can
// finish a section with the shared solutions folder and, with the local settings, save a
// finished section as an archive.
#include "archive.h"
#include "fileutils.h"
#include "handin.h"
#include "htmlfile.h"
#include "loginform.h"
#include "mainwindow.h"
#include "section.h"
#include "sectionwidget.h"
#include "settings.h"
#include "solution.h"
#include "solutionregistry.h"
#include "totalpage.h"
#include "trainingform.h"

#include "fakexdgopen.h"
#include "modalanswerer.h"
#include "typetext.h"
#include "windowdriver.h"

#include "workingfolder.h"

#include <QApplication>
#include <QComboBox>
#ifndef Q_OS_WIN
#include <QDBusConnection>
#endif
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>
#include <quazip/JlCompress.h>

namespace {

QString const sharedUser = QStringLiteral("Смирнова Ольга");
QString const localUser = QStringLiteral("Петрова Анна");

QString demoPath(QString const& relative)
{
    return QDir(QStringLiteral(KVK_DEMO_DIR)).filePath(relative);
}

void choose(LoginForm& form, QString const& comboName, QString const& text)
{
    auto* combo = form.findChild<QComboBox*>(comboName);
    QTRY_VERIFY2(combo->isEnabled() && combo->findText(text) > 0, qPrintable(text));
    while (combo->currentText() != text && combo->currentIndex() < combo->count() - 1)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), text);
}

void logInFromGroup(MainWindow& window, QString const& group, QString const& name)
{
    auto* form = window.findChild<LoginForm*>();
    choose(*form, QStringLiteral("groupNameComboBox"), group);
    choose(*form, QStringLiteral("userNameComboBox"), name);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("enterButton")), Qt::LeftButton);
    waitForSharedFolder(window);
}

SectionWidget* sectionEntry(MainWindow const& window, QString const& name)
{
    QString const title = QStringLiteral("Раздел \"%1\"").arg(name);
    for (SectionWidget* entry : sectionEntries(window)) {
        if (entry->findChild<QGroupBox*>(QStringLiteral("groupBox"))->title() == title)
            return entry;
    }
    return nullptr;
}

void openSection(MainWindow& window, QString const& name)
{
    SectionWidget* const entry = sectionEntry(window, name);
    QVERIFY2(entry != nullptr, qPrintable(name));
    openEntry(window, sectionEntries(window).indexOf(entry));
    QVERIFY(currentForm(window) != nullptr);
}

QString answerText(int caseNumber)
{
    return QStringLiteral("Мой ответ на кейс %1: сначала выслушаю, потом решу.").arg(caseNumber);
}

// From the instruction page: types and enters an answer to every case, going on with "Далее"
// each time, which after the last case leads to the total page.
void answerEveryCase(TrainingForm& form, int caseCount)
{
    clickOnShownPage(form, QStringLiteral("startButton"));
    for (int number = 1; number <= caseCount; ++number) {
        QCOMPARE(shownPageName(form), QStringLiteral("QuestionPage"));
        QWidget* const page
            = form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
        typeText(page->findChild<QTextEdit*>(QStringLiteral("answerEdit")), answerText(number));
        clickOnShownPage(form, QStringLiteral("enterButton"));
        QCOMPARE(shownPageName(form), QStringLiteral("MentorAnswerPage"));
        clickOnShownPage(form, QStringLiteral("nextButton"));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(shownPageName(form), QStringLiteral("TotalPage"));
}

// Opens the section from the list and answers every case up to its total page.
void finishSection(MainWindow& window, Section const& section)
{
    openSection(window, section.name);
    if (!QTest::currentTestFailed())
        answerEveryCase(*currentForm(window), section.cases.size());
}

// The page that the total page's transfer area shows.
QString transferState(TrainingForm& form)
{
    return form.findChild<TotalPage*>()
        ->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))
        ->currentWidget()
        ->objectName();
}

QString plainText(QString const& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

Section demoSection(QString const& relativePath)
{
    Section section;
    section.filePath = QDir(QStringLiteral("sections")).absoluteFilePath(relativePath);
    return section.open() ? section : Section();
}

// The one solution in `folder`: the learner's final answer to every case of `section`, each
// document holding the text typed for it.
void checkFinishedSolution(QString const& folder, Section const& section, QString const& userName)
{
    QList<Solution> const solutions = Solution::findAll(folder);
    QCOMPARE(solutions.size(), 1);
    Solution const& solution = solutions.first();
    QCOMPARE(solution.sectionId, section.id);
    QCOMPARE(solution.userName, userName);
    QCOMPARE(solution.answers.size(), section.cases.size());
    for (int i = 0; i < section.cases.size(); ++i) {
        Answer const answer = solution.answer(section.cases.at(i));
        QVERIFY2(answer.isFinal(), qPrintable(section.cases.at(i).name));
        QCOMPARE(answer.fileName, section.cases.at(i).answerFileName);
        QCOMPARE(plainText(readHTML(solution.dir().filePath(answer.fileName))), answerText(i + 1));
    }
    QCOMPARE(solution.finalAnswersNum(), section.cases.size());
}

QStringList filesIn(QString const& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QStringList expectedSolutionFiles(Section const& section)
{
    QStringList files { QFileInfo(section.filePath).baseName() + QStringLiteral(".kvsol") };
    for (Case const& c : section.cases)
        files.append(c.answerFileName);
    files.sort();
    return files;
}

} // namespace

class TestDemoTraining : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everySectionOpensWithoutLoadWarning_data();
    void everySectionOpensWithoutLoadWarning();
    void learnerFinishesSectionIntoSharedFolder();
    void learnerSavesFinishedSectionAsArchive();

private:
    void useSettings(QString const& fileName);

    // showInExplorer must not start a real file manager.
    FakeXdgOpen m_fileManager;
    std::unique_ptr<WorkingFolder> m_work;
};

void TestDemoTraining::initTestCase()
{
    // The archive is read back with this program's own QuaZip, which on Windows is a copy apart
    // from the library's (linked statically into each): it reads the names as the library writes them.
    QuaZip::setDefaultFileNameCodec("IBM 866");
    // Each test closes its window; the application must not quit with it.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(m_fileManager.isReady());
#ifndef Q_OS_WIN
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
#endif
}

// A fresh copy of the demo as the working folder, with its Settings.json.
void TestDemoTraining::init()
{
    m_work = std::make_unique<WorkingFolder>();
    QVERIFY(copyDir(QStringLiteral(KVK_DEMO_DIR), m_work->path()));
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
    m_fileManager.clear();
}

void TestDemoTraining::cleanup()
{
    m_work.reset();
}

// As the guide says: cp Settings-local.json Settings.json.
void TestDemoTraining::useSettings(QString const& fileName)
{
    QVERIFY(QFile::remove(QStringLiteral("Settings.json")));
    QVERIFY(QFile::copy(fileName, QStringLiteral("Settings.json")));
}

void TestDemoTraining::everySectionOpensWithoutLoadWarning_data()
{
    QTest::addColumn<QString>("sectionFile");
    QDir const sections(demoPath(QStringLiteral("sections")));
    QList<Section> const found = Section::findAll(sections.path());
    QVERIFY(found.size() >= 3);
    for (Section const& section : found)
        QTest::newRow(qPrintable(section.name)) << sections.relativeFilePath(section.filePath);
}

void TestDemoTraining::everySectionOpensWithoutLoadWarning()
{
    QFETCH(QString, sectionFile);
    QVERIFY(readSettings());
    SolutionRegistry::setCurrentUser(sharedUser);
    Section const section = demoSection(sectionFile);
    QVERIFY(section.isValid());

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    TrainingForm form;
    QVERIFY(form.setSection(section));
    QTest::qWait(50);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    // The instruction and every case, none left out.
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    QCOMPARE(list->count(), section.cases.size() + 1);
    QCOMPARE(list->item(section.cases.size())->text(),
        QStringLiteral("%1. Кейс \"%2\"").arg(section.cases.size()).arg(section.cases.last().name));
}

void TestDemoTraining::learnerFinishesSectionIntoSharedFolder()
{
    Section const section = demoSection(QStringLiteral("1 Конфликты/Конфликты.kvs"));
    QVERIFY(section.isValid());
    // None is expected; one would be noted and closed instead of holding the test.
    ModalAnswerer unexpected;
    unexpected.answer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    logInFromGroup(window, QStringLiteral("Начальная школа"), sharedUser);
    if (QTest::currentTestFailed())
        return;
    finishSection(window, section);
    if (QTest::currentTestFailed())
        return;
    TrainingForm& form = *currentForm(window);

    QTRY_COMPARE(transferState(form), QStringLiteral("successWidget"));
    checkFinishedSolution(QStringLiteral("localData/") + sharedUser, section, sharedUser);
    checkFinishedSolution(QStringLiteral("shared/solutions/") + sharedUser, section, sharedUser);
    QCOMPARE(filesIn(QStringLiteral("localData/") + sharedUser + QStringLiteral("/Конфликты")),
        expectedSolutionFiles(section));
    QCOMPARE(filesIn(QStringLiteral("shared/solutions/") + sharedUser + QStringLiteral("/Конфликты")),
        expectedSolutionFiles(section));
    QCOMPARE(
        sectionEntry(window, section.name)->findChild<QPushButton*>(QStringLiteral("enterButton"))->text(),
        QStringLiteral("Просмотреть"));

    QVERIFY(window.close());
    QVERIFY2(unexpected.boxes().isEmpty(), qPrintable(unexpected.boxes().value(0).text));
}

void TestDemoTraining::learnerSavesFinishedSectionAsArchive()
{
    useSettings(QStringLiteral("Settings-local.json"));
    Section const section = demoSection(QStringLiteral("2 Ученик и семья/Отставание в учёбе/Отставание.kvs"));
    QVERIFY(section.isValid());
    ModalAnswerer unexpected;
    unexpected.answer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    logInByName(window, QStringLiteral("Петрова"), QStringLiteral("Анна"));
    if (QTest::currentTestFailed())
        return;
    finishSection(window, section);
    if (QTest::currentTestFailed())
        return;
    TrainingForm& form = *currentForm(window);
    QTRY_COMPARE(transferState(form), QStringLiteral("createArchiveWidget"));

    QString const archive = m_work->filePath(QStringLiteral("ответы.zip"));
    ShownFileDialog shown;
    ModalAnswerer answerer;
    answerer.chooseFile(archive, &shown);
    clickOnShownPage(form, QStringLiteral("archiveButton"));
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(shown.caption, QStringLiteral("Путь к архиву"));
    QCOMPARE(shown.proposed,
        QStringList { QDir::homePath() + QStringLiteral("/Петрова Анна Ученик отстаёт.zip") });

    // The archive holds the solution folder's files at its top with the hand-in manifest, and is
    // shown in the file manager.
    QStringList entries = JlCompress::getFileList(archive);
    entries.sort();
    QStringList withManifest = expectedSolutionFiles(section) << handInManifestFileName();
    withManifest.sort();
    QCOMPARE(entries, withManifest);
    QTRY_COMPARE(m_fileManager.openedPaths(), QStringList { m_work->path() });
    QTemporaryDir unpacked;
    QVERIFY(extract(archive, unpacked.path()));
    checkFinishedSolution(unpacked.path(), section, localUser);
    // Nothing went to the shared folder that these settings do not name.
    QVERIFY(isDirEmpty(QStringLiteral("shared/solutions")));

    QVERIFY(window.close());
    QVERIFY2(unexpected.boxes().isEmpty(), qPrintable(unexpected.boxes().value(0).text));
}

QTEST_MAIN(TestDemoTraining)
#include "tst_demotraining.moc"
