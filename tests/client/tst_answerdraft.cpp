/*
 * Checks that text typed into a case's answer editor is kept in a local draft file, comes back
 * when the section is opened again and goes once the answer is stored. A test adds cases to a
 * section fixture, logs in through the registry and then opens a TrainingForm, whose AnswerDraft
 * objects read and write the drafts. The order matters: a draft planted by a test has to lie in
 * the local solution folder before the form opens, because drafts are taken at opening. The
 * settings and the registry are global state, so they are reset around each test. Results are read
 * back both from the widgets and from the files on disk.
 */
#include "answerdraft.h"
#include "trainingform.h"

#include "archive.h"
#include "handin.h"
#include "settings.h"
#include "solutionregistry.h"

#include "fakexdgopen.h"
#include "fixtures.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

#include <csignal>
#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

using SolutionRegistry::Local;

namespace {

// Also a folder name: the local and the shared solution paths are built from it, so it must stay
// the name given to the registry at login.
QString const user = QStringLiteral("Иванов Иван");
// The two prefixes end where a changing part begins, so saved messages are matched by their start;
// the failure message is compared whole.
QString const savedPrefix = QStringLiteral("Черновик сохранён в ");
QString const saveFailed = QStringLiteral("Не удалось сохранить черновик");
QString const restoredPrefix = QStringLiteral("Восстановлен несохранённый текст от ");

// What lies in the draft's place when the section is opened. LinkOut and Pipe need Unix files, and
// their rows are skipped elsewhere.
enum class BadDraft { Empty, CutShort, NoMarkup, BeyondTheCap, TooDeep, Folder, LinkOut, Pipe };
// The two ways an answer gets stored: Enter clicks the page's enterButton, CloseTab calls the
// form's prepareToClose().
enum class Store { Enter, CloseTab };

// The draft as the editor writes it: the HTML of a document holding `text`.
QByteArray draftBytes(QString const& text)
{
    QTextDocument document;
    document.setPlainText(text);
    // The encoding named in the document's head has to agree with the bytes, so both are UTF-8;
    // otherwise the Cyrillic text could be misread.
    return document.toHtml(QByteArrayLiteral("utf-8")).toUtf8();
}

QString plainTextOf(QString const& htmlPath)
{
    // Comparing the text of a parsed document keeps the tests independent of the styles and markup
    // the editor writes around it.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(htmlPath)));
    return document.toPlainText();
}

QWidget* shownPage(TrainingForm& form)
{
    // Named widgets are looked up from the current page and not from the form, so a widget of the
    // same name on another case's page is not taken by mistake.
    return form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
}

QTextEdit* shownEditor(TrainingForm& form)
{
    // Null while the shown page has no editor; one test relies on this to prove that no case has
    // been shown yet.
    return shownPage(form)->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
}

QLabel* shownLabel(TrainingForm& form, QString const& name)
{
    return shownPage(form)->findChild<QLabel*>(name);
}

void showCase(TrainingForm& form, QString const& caseName)
{
    // QVERIFY in a helper returns from the helper only: the test is marked as failed, but its next
    // lines still run.
    QListWidgetItem* const item = caseItemOf(form, caseName);
    QVERIFY2(item != nullptr, qPrintable(caseName));
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    // An item view takes mouse events on its viewport, and visualItemRect() is in viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    QVERIFY(shownEditor(form) != nullptr);
}

// The tests that are not about the pause itself wait a shorter one.
int const shortPause = 150;

void shortenPauses(TrainingForm& form)
{
    // Call it after openForm(): it reaches only the AnswerDraft objects that exist by then. They
    // exist even for cases whose page was not shown yet.
    QList<AnswerDraft*> const drafts = form.findChildren<AnswerDraft*>(QStringLiteral("answerDraft"));
    QVERIFY(!drafts.isEmpty());
    // setProperty() returns true only for a property the class declares, so a renamed property
    // fails here instead of leaving the long pause in force.
    for (AnswerDraft* draft : drafts)
        QVERIFY(draft->setProperty("pauseInterval", shortPause));
}

} // namespace

// QTest::addColumn() and QFETCH carry values in a QVariant, which needs the enums known as
// metatypes. The macro specializes a Qt template and so must stand outside the namespace.
Q_DECLARE_METATYPE(BadDraft)
Q_DECLARE_METATYPE(Store)

class TestAnswerDraft : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingWritesTheDraftOnlyLocallyAfterThePause();
    void steadyTypingIsWrittenAtTheLongestInterval();
    void typedTextSurvivesAKilledProcess();
    void draftAtOpeningReplacesOnlyAnAnswerNotEntered_data();
    void draftAtOpeningReplacesOnlyAnAnswerNotEntered();
    void restoredTextIsEnteredAsTypedText();
    void draftOfACaseNeverShownIsStoredAtClosing();
    void badDraftsAreIgnored_data();
    void badDraftsAreIgnored();
    void draftIsNeverWrittenThroughALink();
    void unusableLocalFolderIsShownAndTypingGoesOn();

    void draftChangesNoSolutionMergeOrSync();
    void archiveLeavesDraftsOut();
    void draftGoesOnlyAfterASuccessfulStore_data();
    void draftGoesOnlyAfterASuccessfulStore();

private:
    void logIn(bool shared);
    std::unique_ptr<TrainingForm> openForm();

    QString sharedPath() const { return m_work->filePath(QStringLiteral("shared")); }
    QString localFolder() const
    {
        // The user's folder comes first, then the section's; the solution file inside repeats the
        // section folder's name.
        return m_work->filePath(QStringLiteral("localData/") + user + QStringLiteral("/Раздел"));
    }
    QString localSolutionFile() const { return localFolder() + QStringLiteral("/Раздел.kvsol"); }
    // A person reads the draft's name beside the case's answer document.
    QString draftPath(Case const& c) const
    {
        // For example, "X Ответ.html" becomes "X Черновик.draft". The name must contain "
        // Ответ.html": without it nothing is replaced, and the path would be that of the answer
        // document itself.
        QString name = c.answerFileName;
        name.replace(QStringLiteral(" Ответ.html"), QStringLiteral(" Черновик.draft"));
        return localFolder() + QLatin1Char('/') + name;
    }

    // Lives as long as the test object and is checked once, while the pointers below are made anew
    // for each test.
    FakeXdgOpen m_fileManager;
    std::unique_ptr<LearnerFolder> m_work;
    std::unique_ptr<SectionFixture> m_fixture;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestAnswerDraft::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions.
    QVERIFY(m_fileManager.isReady());
}

void TestAnswerDraft::init()
{
    // The registry forgets the previous test's solutions before a new folder and section are made.
    SolutionRegistry::resetForTests();
    m_work = std::make_unique<LearnerFolder>(user);
    m_fixture = std::make_unique<SectionFixture>(
        m_work->filePath(QStringLiteral("sections/first")), QStringLiteral("Основы"));
    m_answerer = std::make_unique<ModalAnswerer>();
}

void TestAnswerDraft::cleanup()
{
    // Released in the reverse order of init(): the fixture's section lies inside the work folder,
    // so the folder goes last. After that the global settings and registry are put back, so
    // nothing of this test reaches the next one.
    m_answerer.reset();
    m_fixture.reset();
    m_work.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestAnswerDraft::logIn(bool shared)
{
    // Starts from freshly made settings, so a shared path set by an earlier login does not linger.
    // The settings and the user must be in place before loadBothPlaces().
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    if (shared) {
        // Succeeds also when the folder is already there, so a test can log in a second time to
        // the same shared place.
        QVERIFY(QDir().mkpath(sharedPath()));
        settings().solutionsPath = sharedPath();
        settings().solutionsDirExists = true;
    }
    SolutionRegistry::setCurrentUser(user);
    QVERIFY(loadBothPlaces());
    // Guards the tests themselves: one meant to run with a shared folder must not pass because
    // that folder was unavailable.
    QCOMPARE(SolutionRegistry::isSharedAvailable(), shared);
}

std::unique_ptr<TrainingForm> TestAnswerDraft::openForm()
{
    auto form = std::make_unique<TrainingForm>();
    form->resize(900, 600);
    form->show();
    // QVERIFY cannot be used in a function that returns a value, so a failure is handed back as
    // null and each caller checks the pointer.
    if (!form->setSection(m_fixture->section))
        return nullptr;
    return form;
}

void TestAnswerDraft::typingWritesTheDraftOnlyLocallyAfterThePause()
{
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(true);
    auto const form = openForm();
    QVERIFY(form);
    // Taken after login and opening, so what those steps write is not counted as a change made by
    // the draft.
    QStringList const sharedBefore = treeState(sharedPath());
    QByteArray const solutionBefore = fileBytes(localSolutionFile());
    // Without this check the later comparison could pass by finding two missing files equal.
    QVERIFY(!solutionBefore.isEmpty());

    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Мой ответ"));
    // The pause is left at its own length here, so right after the last key neither the file nor
    // the message may be there yet.
    QVERIFY(!QFileInfo::exists(draftPath(c)));
    QVERIFY(!shownLabel(*form, QStringLiteral("draftStateLabel"))->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(draftPath(c)), 5000);
    QCOMPARE(plainTextOf(draftPath(c)), QStringLiteral("Мой ответ"));
    QLabel* const state = shownLabel(*form, QStringLiteral("draftStateLabel"));
    QTRY_VERIFY(state->isVisible());
    QVERIFY2(state->text().startsWith(savedPrefix), qPrintable(state->text()));
    QCOMPARE(treeState(sharedPath()), sharedBefore);
    QCOMPARE(fileBytes(localSolutionFile()), solutionBefore);
    // No temporary file of the write is left beside the draft.
    QCOMPARE(fileNamesBelow(localFolder()),
        QStringList({ QFileInfo(draftPath(c)).fileName(), QStringLiteral("Раздел.kvsol") }));
}

void TestAnswerDraft::steadyTypingIsWrittenAtTheLongestInterval()
{
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    auto const form = openForm();
    QVERIFY(form);
    showCase(*form, QStringLiteral("A"));
    auto* draft = shownPage(*form)->findChild<AnswerDraft*>(QStringLiteral("answerDraft"));
    QVERIFY(draft != nullptr);
    // A pause that never comes: only the longest interval can write the draft.
    QVERIFY(draft->setProperty("pauseInterval", 600000));
    // In milliseconds, like the pause of ten minutes set above, which is far longer than the 5
    // seconds the typing loop may last.
    QVERIFY(draft->setProperty("longestInterval", 300));

    QTextEdit* const editor = shownEditor(*form);
    int keys = 0;
    QElapsedTimer typing;
    typing.start();
    while (!QFileInfo::exists(draftPath(c)) && typing.elapsed() < 5000) {
        QTest::keyClick(editor, Qt::Key_A);
        ++keys;
        QTest::qWait(50);
    }
    QVERIFY(QFileInfo::exists(draftPath(c)));
    // With at least 50 ms between keys, about six fit into the longest interval of 300 ms. A draft
    // written at the first key would end the loop with a count of 1.
    QVERIFY2(keys > 2, "the draft came before the typing went on");
    // Only the start is compared, because how many keys the draft caught depends on timing.
    QVERIFY(plainTextOf(draftPath(c)).startsWith(QStringLiteral("aa")));
}

void TestAnswerDraft::typedTextSurvivesAKilledProcess()
{
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    m_fixture->addCase(QStringLiteral("B"));
    // The child process gets only the path of the section file, so the cases just added must be on
    // disk before it starts.
    QVERIFY(m_fixture->section.save());
    QString const typed = QStringLiteral("Ответ, набранный до сбоя");

    QProcess child;
    // The child must work in the same learner folder, since its draft is looked for below this
    // folder's localData afterwards.
    child.setWorkingDirectory(m_work->path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(KVK_DRAFT_CHILD), { m_fixture->section.filePath, QStringLiteral("A"), typed });
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    // Ends at the child's first full line, at its exit or after 30 seconds. Each wait blocks for
    // at most a second, so an early exit is noticed soon.
    while (!said.contains('\n') && child.state() == QProcess::Running && waiting.elapsed() < 30000)
        if (child.waitForReadyRead(1000))
            said += child.readAllStandardOutput();
    // A Windows program's standard output is in text mode: the line ends in "\r\n" there.
    QCOMPARE(said.trimmed(), QByteArray("saved"));
#ifdef Q_OS_WIN
    child.kill(); // TerminateProcess: as sudden as SIGKILL
#else
    // SIGKILL cannot be caught, so no closing code or destructor of the child gets to store the
    // text.
    QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGKILL) == 0);
#endif
    QVERIFY(child.waitForFinished(10000));
    // A normal exit would mean the child ended by itself before the kill, and the test would prove
    // nothing about a sudden end.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QStringList const onDisk = treeState(m_work->filePath(QStringLiteral("localData")));
    QVERIFY(fileNamesBelow(localFolder()).contains(QFileInfo(draftPath(c)).fileName()));
    // Login and opening must work from the files alone, as in a new process; for the same reason
    // the section is read again from its path.
    SolutionRegistry::resetForTests();
    logIn(false);
    Section reopened;
    reopened.filePath = m_fixture->section.filePath;
    QVERIFY(reopened.open());
    TrainingForm form;
    form.resize(900, 600);
    form.show();
    QVERIFY(form.setSection(reopened));
    showCase(form, QStringLiteral("A"));

    QCOMPARE(shownEditor(form)->toPlainText(), typed);
    QLabel* const restored = shownLabel(form, QStringLiteral("restoredDraftLabel"));
    QVERIFY(restored->isVisible());
    QVERIFY2(restored->text().startsWith(restoredPrefix), qPrintable(restored->text()));
    // Opening reads the draft and changes nothing of the solution folder.
    QCOMPARE(treeState(m_work->filePath(QStringLiteral("localData"))), onDisk);
}

void TestAnswerDraft::draftAtOpeningReplacesOnlyAnAnswerNotEntered_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("drafted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("draftKept");

    // A null stored text stands for no stored answer, and the version of 0 is then not used.
    QTest::newRow("no stored answer: the draft comes back")
        << QString() << 0 << QStringLiteral("Черновик") << QStringLiteral("Черновик") << true << true;
    QTest::newRow("a stored interim answer with other text: the draft comes back")
        << QStringLiteral("Старый") << 2 << QStringLiteral("Новый") << QStringLiteral("Новый") << true
        << true;
    QTest::newRow("a draft saying what the stored interim answer says is not shown and goes")
        << QStringLiteral("Тот же") << 2 << QStringLiteral("Тот же") << QStringLiteral("Тот же") << false
        << false;
    // FinalVersion marks the entered answer: the editor is expected to be read-only, and the draft
    // loses although its text differs.
    QTest::newRow("an entered answer keeps its text and its draft goes")
        << QStringLiteral("Введённый") << FinalVersion << QStringLiteral("Черновик")
        << QStringLiteral("Введённый") << false << false;
}

void TestAnswerDraft::draftAtOpeningReplacesOnlyAnAnswerNotEntered()
{
    QFETCH(QString, stored);
    QFETCH(int, version);
    QFETCH(QString, drafted);
    QFETCH(QString, shown);
    QFETCH(bool, restored);
    QFETCH(bool, draftKept);

    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    // isNull() and not isEmpty(): only the row with a default-made QString takes the other branch,
    // which just makes sure that a valid local solution is there.
    if (!stored.isNull())
        QVERIFY(storeLocalAnswer(m_fixture->section, c, draftBytes(stored), version));
    else
        QVERIFY(SolutionRegistry::solutionFor(Local, m_fixture->section).isValid());
    QVERIFY(writeFile(draftPath(c), draftBytes(drafted)));
    {
        // The time is set after the content, because writing would change it again, and the inner
        // block closes the file before the form opens. The label must then show 14.03.2025 14:32,
        // so the restored line tells the time of the file and not of the opening.
        QFile file(draftPath(c));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(
            QDateTime(QDate(2025, 3, 14), QTime(14, 32)), QFileDevice::FileModificationTime));
    }

    auto const form = openForm();
    QVERIFY(form);
    showCase(*form, QStringLiteral("A"));

    QTextEdit* const editor = shownEditor(*form);
    QCOMPARE(editor->toPlainText(), shown);
    // Restored text counts as an unsaved change, while text equal to the stored answer, or an
    // entered answer, leaves the document unmodified.
    QCOMPARE(editor->document()->isModified(), restored);
    QCOMPARE(editor->isReadOnly(), version == FinalVersion);
    QLabel* const line = shownLabel(*form, QStringLiteral("restoredDraftLabel"));
    QCOMPARE(line->isVisible(), restored);
    if (restored)
        QCOMPARE(line->text(), restoredPrefix + QStringLiteral("14.03.2025 14:32."));
    QCOMPARE(QFileInfo::exists(draftPath(c)), draftKept);
}

// The case's page makes its widgets only when first shown; the draft is taken at opening all the same.
void TestAnswerDraft::draftOfACaseNeverShownIsStoredAtClosing()
{
    m_fixture->addCase(QStringLiteral("A"));
    Case const b = m_fixture->addCase(QStringLiteral("B"));
    logIn(false);
    QVERIFY(SolutionRegistry::solutionFor(Local, m_fixture->section).isValid());
    QVERIFY(writeFile(draftPath(b), draftBytes(QStringLiteral("Не показанный ответ"))));
    auto const form = openForm();
    QVERIFY(form);
    // No editor on the shown page: the draft of B cannot have come in through a visit to its page.
    QVERIFY(shownPage(*form)->findChild<QTextEdit*>(QStringLiteral("answerEdit")) == nullptr);

    // Closing stores the draft's text as an interim answer of B without asking anything; the
    // document on disk, the removed draft and the registry's answer are checked in turn.
    QVERIFY(form->prepareToClose());

    QCOMPARE(m_answerer->boxes().size(), 0);
    QCOMPARE(plainTextOf(localFolder() + QLatin1Char('/') + b.answerFileName),
        QStringLiteral("Не показанный ответ"));
    QVERIFY(!QFileInfo::exists(draftPath(b)));
    Answer const stored = SolutionRegistry::solutionFor(Local, m_fixture->section).answer(b);
    QVERIFY(stored.isValid() && !stored.isFinal());
}

void TestAnswerDraft::restoredTextIsEnteredAsTypedText()
{
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    QVERIFY(storeLocalAnswer(m_fixture->section, c, draftBytes(QStringLiteral("Старый")), 1));
    QVERIFY(writeFile(draftPath(c), draftBytes(QStringLiteral("Восстановленный"))));
    auto const form = openForm();
    QVERIFY(form);
    showCase(*form, QStringLiteral("A"));

    // No key is pressed before the click, so the stored document can change from "Старый" only
    // through the restored text.
    clickOnShownPage(*form, QStringLiteral("enterButton"));

    QVERIFY(m_answerer->boxes().isEmpty());
    QCOMPARE(
        plainTextOf(localFolder() + QLatin1Char('/') + c.answerFileName), QStringLiteral("Восстановленный"));
    QVERIFY(!QFileInfo::exists(draftPath(c)));
}

void TestAnswerDraft::badDraftsAreIgnored_data()
{
    QTest::addColumn<BadDraft>("bad");
    QTest::newRow("an empty file") << BadDraft::Empty;
    QTest::newRow("a document cut short") << BadDraft::CutShort;
    QTest::newRow("text without markup") << BadDraft::NoMarkup;
    QTest::newRow("a document beyond the size cap") << BadDraft::BeyondTheCap;
    QTest::newRow("elements nested beyond what the layout takes") << BadDraft::TooDeep;
    QTest::newRow("a folder in the draft's place") << BadDraft::Folder;
    QTest::newRow("a link to a good draft outside the solution folder") << BadDraft::LinkOut;
    QTest::newRow("a pipe that never gives a byte") << BadDraft::Pipe;
}

void TestAnswerDraft::badDraftsAreIgnored()
{
    QFETCH(BadDraft, bad);
    // The fetch comes first because only the two rows that need such files are skipped; the others
    // run on each platform.
    if (bad == BadDraft::LinkOut || bad == BadDraft::Pipe)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    QVERIFY(SolutionRegistry::solutionFor(Local, m_fixture->section).isValid());
    QString const path = draftPath(c);
    QByteArray const good = draftBytes(QStringLiteral("Черновик"));
    switch (bad) {
    case BadDraft::Empty:
        QVERIFY(writeFile(path, QByteArray()));
        break;
    case BadDraft::CutShort:
        // The closing body and html tags take 14 characters, so losing 20 bytes removes both and
        // leaves an unfinished document.
        QVERIFY(writeFile(path, good.left(good.size() - 20)));
        break;
    case BadDraft::NoMarkup:
        QVERIFY(writeFile(path, "Черновик без разметки"));
        break;
    case BadDraft::BeyondTheCap:
        // The letters alone fill the cap exactly, and the 15 bytes of markup before them and 18
        // after bring the file 33 bytes over it. The document is otherwise whole, so its size is
        // the one reason to refuse it.
        QVERIFY(writeFile(path,
            "<html><body><p>" + QByteArray(static_cast<int>(AnswerDraft::MaxFileSize), 'a')
                + "</p></body></html>"));
        break;
    case BadDraft::TooDeep:
        QVERIFY(writeFile(path, "<html><body>" + QByteArray("<div>").repeated(500) + "x</body></html>"));
        break;
    case BadDraft::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    case BadDraft::LinkOut:
        // The target holds a good draft, so it can be refused only for being reached through a
        // link.
        QVERIFY(writeFile(m_work->filePath(QStringLiteral("outside.draft")), good));
        QVERIFY(QFile::link(m_work->filePath(QStringLiteral("outside.draft")), path));
        break;
    case BadDraft::Pipe:
        // Opening a pipe for reading normally blocks until a writer comes, so a form that tried it
        // would hang here and not merely show wrong text.
        QVERIFY(makePipe(path));
        break;
    }

    auto const form = openForm();
    QVERIFY(form);
    showCase(*form, QStringLiteral("A"));

    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(shownEditor(*form)->toPlainText().isEmpty());
    QVERIFY(!shownEditor(*form)->document()->isModified());
    QVERIFY(!shownLabel(*form, QStringLiteral("restoredDraftLabel"))->isVisible());
    QFileInfo const left(path);
    // A bad draft is ignored but not deleted. exists() follows a link, so isSymLink() also counts
    // a link whose target is gone.
    QVERIFY(left.exists() || left.isSymLink());
}

void TestAnswerDraft::draftIsNeverWrittenThroughALink()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    QVERIFY(SolutionRegistry::solutionFor(Local, m_fixture->section).isValid());
    // The target lies inside the solution folder, so the write is refused because of the link
    // itself and not because it leads outside.
    QString const target = localFolder() + QStringLiteral("/elsewhere.html");
    QVERIFY(writeFile(target, "kept"));
    QVERIFY(QFile::link(target, draftPath(c)));
    auto const form = openForm();
    QVERIFY(form);
    shortenPauses(*form);

    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Текст"));

    QLabel* const state = shownLabel(*form, QStringLiteral("draftStateLabel"));
    QTRY_VERIFY_WITH_TIMEOUT(state->isVisible(), 5000);
    QCOMPARE(state->text(), saveFailed);
    QCOMPARE(fileBytes(target), QByteArray("kept"));
    QVERIFY(QFileInfo(draftPath(c)).isSymLink());
}

void TestAnswerDraft::unusableLocalFolderIsShownAndTypingGoesOn()
{
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    auto const form = openForm();
    QVERIFY(form);
    shortenPauses(*form);
    showCase(*form, QStringLiteral("A"));
    // A file in the place of the solution folder: nothing can be written into it.
    QVERIFY(QDir().rename(localFolder(), localFolder() + QStringLiteral("-kept")));
    QVERIFY(writeFile(localFolder(), "not a folder"));

    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Первая"));
    QLabel* const state = shownLabel(*form, QStringLiteral("draftStateLabel"));
    QTRY_VERIFY_WITH_TIMEOUT(state->isVisible(), 5000);
    QCOMPARE(state->text(), saveFailed);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    QVERIFY(QFile::remove(localFolder()));
    QVERIFY(QDir().rename(localFolder() + QStringLiteral("-kept"), localFolder()));
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral(" вторая"));
    // The label is already visible from the failure, so the wait is for its text to change. The
    // draft then holds the whole text, including the part whose write had failed.
    QTRY_VERIFY_WITH_TIMEOUT(state->text().startsWith(savedPrefix), 5000);
    QCOMPARE(shownEditor(*form)->toPlainText(), QStringLiteral("Первая вторая"));
    QCOMPARE(plainTextOf(draftPath(c)), QStringLiteral("Первая вторая"));
}

void TestAnswerDraft::draftChangesNoSolutionMergeOrSync()
{
    Case const a = m_fixture->addCase(QStringLiteral("A"));
    Case const b = m_fixture->addCase(QStringLiteral("B"));
    logIn(true);
    QVERIFY(storeLocalAnswer(m_fixture->section, a, draftBytes(QStringLiteral("Сохранённый")), 1));
    QVERIFY(storeLocalAnswer(m_fixture->section, b, draftBytes(QStringLiteral("Другой")), 3));
    // Taken before the form opens, so both opening the section and writing the draft have to leave
    // the other entries as they were.
    QStringList const before = treeState(localFolder());
    auto const form = openForm();
    QVERIFY(form);
    shortenPauses(*form);
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral(" и ещё"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(draftPath(a)), 5000);

    QStringList withDraft = treeState(localFolder());
    // A treeState() entry is the path, a space and further details. indexOf() with a QRegExp wants
    // the whole entry to match, hence the " .*"; the path is escaped because its dot would
    // otherwise match any character.
    withDraft.removeAt(withDraft.indexOf(QRegExp(QRegExp::escape(draftPath(a)) + QStringLiteral(" .*"))));
    QCOMPARE(withDraft, before);

    Solution const local = SolutionRegistry::solutionFor(Local, m_fixture->section);
    SolutionRegistry::queueTransfer(local, m_fixture->section, false, nullptr, [](bool) {});
    // The queued transfer has to be finished before the registry is reset and the shared folder is
    // listed.
    settleSharedWork();
    // A new login syncs both places once more.
    SolutionRegistry::resetForTests();
    logIn(true);

    QString const sharedFolder = sharedPath() + QLatin1Char('/') + user + QStringLiteral("/Раздел");
    QCOMPARE(fileNamesBelow(sharedFolder),
        QStringList({ a.answerFileName, b.answerFileName, QStringLiteral("Раздел.kvsol") }));
    // The shared copy has the stored text without " и ещё", which exists only in the editor and
    // the draft.
    QCOMPARE(plainTextOf(sharedFolder + QLatin1Char('/') + a.answerFileName), QStringLiteral("Сохранённый"));
    Solution const relogged = SolutionRegistry::solutionFor(Local, m_fixture->section);
    QCOMPARE(relogged.dirPath, localFolder());
    // Still version 1: neither the draft nor the second login counted as a newer answer. The
    // checks after it make sure that no second solution or folder appeared beside the first.
    QCOMPARE(relogged.answer(a).version, 1);
    QCOMPARE(Solution::findAll(m_work->filePath(QStringLiteral("localData"))).size(), 1);
    QCOMPARE(QFileInfo(localFolder()).dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({ QStringLiteral("Раздел") }));
}

void TestAnswerDraft::archiveLeavesDraftsOut()
{
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    logIn(false);
    auto const form = openForm();
    QVERIFY(form);
    shortenPauses(*form);
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
    clickOnShownPage(*form, QStringLiteral("enterButton"));
    // What a draft of another run and a write killed halfway would leave.
    QString const leftover = localFolder() + QStringLiteral("/Другой Черновик.draft");
    QVERIFY(writeFile(leftover, draftBytes(QStringLiteral("Черновик"))));
    QVERIFY(writeFile(leftover + QStringLiteral(".Ab12Cd"), "<html><bo"));
    QVERIFY(writeFile(localFolder() + QStringLiteral("/вложенная/Кейс Черновик.draft"), "<html></html>"));
    // An ordinary file beside the nested draft: its presence in the archive shows that the
    // subfolder is packed, so the draft is missing because of its name.
    QVERIFY(writeFile(localFolder() + QStringLiteral("/вложенная/заметка.txt"), "kept"));

    QString const archive = m_work->filePath(QStringLiteral("Мои ответы.zip"));
    // Set up before the click, because the archive is read right after it without waiting. The
    // path is captured by reference and has to live until the dialog is answered.
    m_answerer->handleDialog([&archive](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr) {
            widget->close();
            return;
        }
        dialog->selectFile(archive);
        // Queued, so the dialog is accepted only after this handler has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    auto* total = form->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))
                      ->findChild<QPushButton*>(QStringLiteral("archiveButton"));
    QVERIFY(total != nullptr);
    QTest::mouseClick(total, Qt::LeftButton);

    // Nothing left pending means the file dialog did appear and was answered.
    QCOMPARE(m_answerer->pending(), 0);
    QVERIFY(m_answerer->boxes().isEmpty());
    QString const unpacked = m_work->filePath(QStringLiteral("unpacked"));
    QVERIFY(extract(archive, unpacked));
    QCOMPARE(fileNamesBelow(unpacked),
        QStringList({ handInManifestFileName(), c.answerFileName, QStringLiteral("Раздел.kvsol"),
            QStringLiteral("вложенная/заметка.txt") }));
    QCOMPARE(fileBytes(unpacked + QStringLiteral("/Раздел.kvsol")), fileBytes(localSolutionFile()));
}

void TestAnswerDraft::draftGoesOnlyAfterASuccessfulStore_data()
{
    QTest::addColumn<Store>("store");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<bool>("draftKept");
    // In each row the draft is kept exactly when the store fails, for both ways of storing.
    QTest::newRow("entering the answer removes the draft") << Store::Enter << false << false;
    QTest::newRow("the interim store at closing removes the draft") << Store::CloseTab << false << false;
    QTest::newRow("a failed store of the entered answer keeps the draft") << Store::Enter << true << true;
    QTest::newRow("a failed store at closing keeps the draft") << Store::CloseTab << true << true;
}

void TestAnswerDraft::draftGoesOnlyAfterASuccessfulStore()
{
    QFETCH(Store, store);
    QFETCH(bool, storeFails);
    QFETCH(bool, draftKept);
    Case const c = m_fixture->addCase(QStringLiteral("A"));
    m_fixture->addCase(QStringLiteral("B"));
    logIn(false);
    auto form = openForm();
    QVERIFY(form);
    shortenPauses(*form);
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(draftPath(c)), 5000);
    // Typed after the last draft write: a write is pending when the store comes.
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral(" ещё"));
    if (storeFails) {
        // A folder in the place of the solution file: the answer document is written, the
        // solution file is not.
        QVERIFY(QFile::remove(localSolutionFile()));
        QVERIFY(QDir().mkdir(localSolutionFile()));
        // The answer is prepared before the store is started, since the failure's message box
        // waits for it. Closing has to be confirmed with Yes for prepareToClose() to return true
        // below.
        m_answerer->answer(store == Store::Enter ? QMessageBox::Ok : QMessageBox::Yes);
    }

    if (store == Store::Enter)
        clickOnShownPage(*form, QStringLiteral("enterButton"));
    else
        QVERIFY(form->prepareToClose());

    QCOMPARE(m_answerer->boxes().size(), storeFails ? 1 : 0);
    QCOMPARE(QFileInfo::exists(draftPath(c)), draftKept);
    if (draftKept) {
        // Only the start is compared, because the pending " ещё" may or may not have reached the
        // draft by now.
        QVERIFY(plainTextOf(draftPath(c)).startsWith(QStringLiteral("Ответ")));
        return;
    }
    // The pending write was dropped with the draft: nothing brings it back.
    QTest::qWait(4 * shortPause);
    QVERIFY(!QFileInfo::exists(draftPath(c)));
}

// The test class is declared in a source file and not in a header, so its moc code must be
// included after it; without that the program does not link.
QTEST_MAIN(TestAnswerDraft)
#include "tst_answerdraft.moc"
