/*
 * Drives a real TrainingForm through entering answers, closing the tab, retrying the transfer and
 * saving an archive, then compares the files on disk, the message boxes and the emitted signals
 * with what each case expects. A test adds cases to the fixture, calls logIn() to set up the local
 * and shared places, opens a form with openForm() and acts on it through the driver helpers.
 * Replies to modal boxes are queued in m_answerer before the action that raises them. After a
 * close that goes ahead, settleSharedWork() has to run before the shared files are read. The
 * fixture, the answerer and the list of saved solutions start anew for each test, while the
 * settings and the registry are global and are put back in init() and cleanup().
 */
#include "trainingform.h"

#include "archive.h"
#include "handin.h"
#include "settings.h"
#include "solutionregistry.h"
#include "totalpage.h"

#include "fakexdgopen.h"
#include "fixtures.h"
#include "formdriver.h"
#include "modalanswerer.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

using SolutionRegistry::Local;

namespace {

// Also the name of the learner's folder in both places, so the path helpers of the test class
// build on it.
QString const user = QStringLiteral("Иванов Иван");
QString const saveErrorTitle = QStringLiteral("Ошибка при сохранении");
// Has to stay above the constants that append to it: namespace-scope strings in one file are
// initialised from top to bottom.
QString const localFailed
    = QStringLiteral("Не удалось сохранить ответ локально. Возможно, приложение настроено неверно.");
// The warning names the cause the folder shows: the solution folder replaced by a file is gone.
QString const localFailedWithoutFolder = localFailed + QStringLiteral(" Причина: папка не найдена.");
QString const sharedFailed
    = QStringLiteral("Не удалось сохранить ответ на сервере. Нет доступа к папке для ответов.");
// Expected when the local store worked and only the shared one failed. If both fail, or a retry
// from the total page fails, the plain text without this addition is expected.
QString const sharedFailedSavedLocally = sharedFailed + QStringLiteral(" Ответ был сохранен локально.");
QString const closeQuestion = QStringLiteral("Не удалось сохранить ответы локально. Вы можете потерять "
                                             "введенные вами данные. Все равно закрыть раздел?");
QString const incompleteArchive
    = QStringLiteral("Ответы по разделу не полны или повреждены. Невозможно сохранить архив.");
QString const archiveFailed
    = QStringLiteral("При сохранении архива произошла ошибка. Невозможно сохранить архив.");

QString const archiveSavedTitle = QStringLiteral("Архив сохранен");
QString const archiveSavedText = QStringLiteral("Архив с вашими ответами сохранен в файле:\n");

// Not an object name: transferState() returns it when the form has no total page, so a test can
// compare that state like the other three.
QString const noTotalPage = QStringLiteral("no total page");
// This and the next two are object names of pages in the total page's stacked widget and have to
// match the names set there.
QString const success = QStringLiteral("successWidget");
QString const transferError = QStringLiteral("transferErrorWidget");
QString const archiveOffer = QStringLiteral("createArchiveWidget");

// How the shared solutions folder stands at the login.
enum class Shared { NotConfigured, Available, VanishedAfterLogin, UnreachableAtLogin };

// What stops the local store: a file where the solution folder should be (no answer document
// can be written), or a folder where the solution file should be (the document is written, the
// solution file is not).
enum class LocalBreak { FolderIsAFile, SolutionFileIsAFolder };

// Comparing plain text keeps the tests independent of the markup the editor writes around an
// answer.
QString plainTextOf(QString const& htmlPath)
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(htmlPath)));
    return document.toPlainText();
}

// Case name to stored version, as the solution file on disk says.
QMap<QString, int> storedVersions(QString const& solutionFile, Section const& section)
{
    // Built from the path and opened afresh on each call, so the result comes from the file and
    // not from a solution the form or the registry holds.
    Solution solution;
    solution.dirPath = QFileInfo(solutionFile).path();
    solution.fileName = QFileInfo(solutionFile).fileName();
    QMap<QString, int> versions;
    // A file that cannot be opened gives an empty map, the same as a solution without answers. A
    // test that must tell the two apart has to check that the file exists.
    if (!solution.open())
        return versions;
    for (Case const& c : section.cases) {
        // Cases without a valid answer are left out, so comparing the whole map also proves that
        // no other case was stored.
        Answer const answer = solution.answer(c);
        if (answer.isValid())
            versions.insert(c.name, answer.version);
    }
    return versions;
}

// Text that deflate cannot shrink much, so that an archive of it needs about as many bytes. It
// comes in short words: the answer editor lays out one long word in time that grows with its
// square.
QString incompressibleText(int length)
{
    // Starts as all spaces; the loop overwrites the letters and leaves the separators as they are.
    QString text(length, QLatin1Char(' '));
    // A fixed seed gives the same text, and so nearly the same archive size, on each run.
    quint32 state = 12345;
    for (int i = 0; i < length; ++i) {
        // Unsigned 32-bit arithmetic wraps, which this generator relies on. From 12345 the first
        // step gives 3554416254; shifted right by 16 that is 54236, which is 0 modulo 26, so the
        // text begins with 'a'. The high half is used because the low bits of such a generator
        // repeat after short periods.
        state = state * 1103515245u + 12345u;
        // Positions 7, 15, 23 and so on stay spaces, which makes words of seven letters.
        if (i % 8 != 7)
            text[i] = QLatin1Char(static_cast<char>('a' + (state >> 16) % 26));
    }
    return text;
}

// Tells what the total page currently offers by the object name of the visible page in its stack.
// The tests expect no total page as long as an answer is missing from the local store or its text
// is lost.
QString transferState(TrainingForm& form)
{
    auto* total = form.findChild<TotalPage*>();
    if (total == nullptr)
        return noTotalPage;
    // The stack is used without a null check, so a total page has to contain a child with this
    // name.
    return total->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

// Checks everything about a warning box that a learner can see. A failed comparison returns from
// this helper only; the test is marked as failed but the caller goes on with its next line.
void checkWarning(AnsweredBox const& box, QString const& text)
{
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, saveErrorTitle);
    QCOMPARE(box.text, text);
    // The explicit conversion gives both sides the same flags type, which QCOMPARE needs.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
}

// Lets one comparison cover the number, the order and the wording of the boxes, and shows the
// texts when it fails.
QStringList texts(QList<AnsweredBox> const& boxes)
{
    QStringList result;
    for (AnsweredBox const& box : boxes)
        result << box.text;
    return result;
}

} // namespace

// QTest::addColumn and QFETCH carry these types through the meta-type system, so they have to be
// declared. The macro specialises a Qt template and therefore has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Shared)
Q_DECLARE_METATYPE(LocalBreak)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestSavingSolutions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and init() and cleanup() around each test
    // function, or around each row where there is a _data function.
    void initTestCase();
    void init();
    void cleanup();

    void enteredAnswerIsStoredLocallyOnlyWithoutSharedFolder();
    void enteredAnswerIsStoredInBothPlaces();
    // Qt Test pairs a slot with the one of the same name plus _data, calls that first to fill the
    // table, and then runs the test once for each row. Renaming one of the two breaks the pair.
    void failedStoresOfAnEnteredAnswerAreReported_data();
    void failedStoresOfAnEnteredAnswerAreReported();
    void answerNotStoredLocallyIsStoredWhenTheTabCloses_data();
    void answerNotStoredLocallyIsStoredWhenTheTabCloses();

    void transferRetrySucceedsOnceTheSharedFolderIsBack();
    void transferNeverSucceedsWhenTheSharedFolderWasUnreachableAtLogin();
    void equalSolutionsCountAsTransferredWithoutWriting();
    void staleSharedCopyIsBroughtUpToTheFinalAnswerBeforeSuccess();
    void lostTextOfAnEnteredAnswerIsGivenAgainBeforeTheTransferCounts();
    void tornSharedTextIsWrittenAgainBeforeTheTransferCounts();
    void draftStoredAtClosingLeavesAFinalAnswerAlone();

    void closingStoresTypedAnswersInBothPlacesWithOneSignal();
    void closingWithNothingTypedWritesNothing();
    void closingWhenTheLocalStoreFailsAsksOnce_data();
    void closingWhenTheLocalStoreFailsAsksOnce();

    void archiveOfTheAnswersIsWrittenAndShown();
    void archiveInAMissingFolderIsWrittenThere();
    void archiveThatCannotBeShownIsReportedWithItsPath_data();
    void archiveThatCannotBeShownIsReportedWithItsPath();
    void archiveThatCannotBeWrittenLeavesThePathAlone_data();
    void archiveThatCannotBeWrittenLeavesThePathAlone();
    void archiveOfAnIncompleteSectionIsRefused_data();
    void archiveOfAnIncompleteSectionIsRefused();

private:
    // The helpers from here on are ordinary members, not slots; as private slots, those without
    // arguments would be run as tests.
    void logIn(Shared shared);
    // Renaming keeps the contents, so what was transferred before the folder went away is there
    // again after bringBackSharedFolder().
    void hideSharedFolder() { QVERIFY(QDir().rename(sharedPath(), sharedPath() + QStringLiteral("-away"))); }
    // Also a check on the form: the rename fails if something has created a new folder under the
    // old name in the meantime.
    void bringBackSharedFolder()
    {
        QVERIFY(QDir().rename(sharedPath() + QStringLiteral("-away"), sharedPath()));
    }
    // Pass the same value to repairLocalFolder(), which works out from it what to remove and what
    // to rename back.
    void breakLocalFolder(LocalBreak how = LocalBreak::FolderIsAFile);
    void repairLocalFolder(LocalBreak how = LocalBreak::FolderIsAFile);
    std::unique_ptr<TrainingForm> openForm();
    void storeFinal(Case const& c, QByteArray const& document);

    // The test's whole tree lies below the learner's work folder: localData/<user>/Раздел and
    // shared/<user>/Раздел, each with its Раздел.kvsol and the answer documents beside it.
    QString sharedPath() const { return m_learner->work.filePath(QStringLiteral("shared")); }
    QString localFolder() const
    {
        return m_learner->work.filePath(QStringLiteral("localData/") + user + QStringLiteral("/Раздел"));
    }
    QString sharedFolder() const
    {
        return sharedPath() + QLatin1Char('/') + user + QStringLiteral("/Раздел");
    }
    QString localSolutionFile() const { return localFolder() + QStringLiteral("/Раздел.kvsol"); }
    QString sharedSolutionFile() const { return sharedFolder() + QStringLiteral("/Раздел.kvsol"); }
    // Reads the disk at the moment of the call, so calls before and after an action can give
    // different results.
    QMap<QString, int> localVersions() const
    {
        return storedVersions(localSolutionFile(), m_learner->fixture.section);
    }
    QMap<QString, int> sharedVersions() const
    {
        return storedVersions(sharedSolutionFile(), m_learner->fixture.section);
    }
    // Takes the document's file name from the case, so a test has to keep the Case that addCase()
    // returned if it wants to check the text.
    QString documentIn(QString const& folder, Case const& c) const
    {
        return plainTextOf(folder + QLatin1Char('/') + c.answerFileName);
    }

    // Lives for the whole run, unlike the two pointers below, which init() replaces, so init() has
    // to clear it between tests.
    FakeXdgOpen m_fileManager;
    std::unique_ptr<LearnerWithSection> m_learner;
    std::unique_ptr<ModalAnswerer> m_answerer;
    // Filled by the connection made in openForm(), one entry for each savedSolution signal. Forms
    // opened one after another in the same test add to the same list.
    QList<Solution> m_saved;
};

void TestSavingSolutions::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions.
    QVERIFY(m_fileManager.isReady());
}

// Puts the shared state back before building the fixture, so that the order of the tests does not
// matter. It does not log in: a test first adds its cases and stores earlier answers, then calls
// logIn().
void TestSavingSolutions::init()
{
    SolutionRegistry::resetForTests();
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Основы"), user);
    m_answerer = std::make_unique<ModalAnswerer>();
    m_saved.clear();
    m_fileManager.clear();
}

// Runs after a failed test as well. The settings are global and logIn() has pointed them at a
// folder of this fixture, so they are replaced here together with the registry.
void TestSavingSolutions::cleanup()
{
    m_answerer.reset();
    m_learner.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

// Plays the start of the application for the given state of the shared folder: build the settings,
// prepare the folder, load both places, and only then let the folder vanish if asked to. Cases and
// earlier answers are put in place before this call.
void TestSavingSolutions::logIn(Shared shared)
{
    // Begins from newly built settings without a shared path, which is what NotConfigured needs.
    // Anything a test has set in them before is lost here.
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    if (shared != Shared::NotConfigured) {
        QVERIFY(QDir().mkpath(sharedPath()));
        settings().solutionsPath = sharedPath();
        // As read() finds it: the folder was there when the settings were read.
        settings().solutionsDirExists = true;
    }
    // A file in the place of the user's folder makes the shared place unusable at login.
    if (shared == Shared::UnreachableAtLogin)
        QVERIFY(writeFile(sharedPath() + QLatin1Char('/') + user, "not a folder"));
    // Loading has to succeed in all four states: an unusable shared folder does not stop the
    // learner from logging in.
    QVERIFY(loadBothPlaces());
    // The expected values are false for NotConfigured, true for Available, true for
    // VanishedAfterLogin and false for UnreachableAtLogin. The vanished folder still counts as
    // available because it is renamed only below.
    QCOMPARE(SolutionRegistry::isSharedAvailable(),
        shared == Shared::Available || shared == Shared::VanishedAfterLogin);
    if (shared == Shared::VanishedAfterLogin)
        hideSharedFolder();
}

// Moves the real folder or file aside under the suffix -kept and puts something of the wrong kind
// in its place. This makes writing fail without changing permissions, which would not stop a test
// run as root.
void TestSavingSolutions::breakLocalFolder(LocalBreak how)
{
    QString const target = how == LocalBreak::FolderIsAFile ? localFolder() : localSolutionFile();
    // The tests break the store after openForm(), when both the folder and the solution file have
    // to exist already, even if no answer has been stored yet.
    QVERIFY(QFileInfo::exists(target));
    QVERIFY(QDir().rename(target, target + QStringLiteral("-kept")));
    if (how == LocalBreak::FolderIsAFile)
        QVERIFY(writeFile(target, "not a folder"));
    else
        QVERIFY(QDir().mkdir(target));
}

// Undoes breakLocalFolder() with the same value, so the store continues with exactly the files it
// had before.
void TestSavingSolutions::repairLocalFolder(LocalBreak how)
{
    QString const target = how == LocalBreak::FolderIsAFile ? localFolder() : localSolutionFile();
    // rmdir() removes only an empty folder, so the repair fails if anything was written into the
    // folder that blocks the solution file.
    QVERIFY(how == LocalBreak::FolderIsAFile ? QFile::remove(target) : QDir().rmdir(target));
    QVERIFY(QDir().rename(target + QStringLiteral("-kept"), target));
}

// Returns null if the form does not accept the section, so callers check the pointer first. The
// caller owns the form; tests that open two in turn put the first in its own block, so that it is
// gone before the second appears.
std::unique_ptr<TrainingForm> TestSavingSolutions::openForm()
{
    auto form = std::make_unique<TrainingForm>();
    form->resize(900, 600);
    // The form has to be on screen, since a check such as isVisible() on a child is false as long
    // as its window is hidden.
    form->show();
    if (!form->setSection(m_learner->fixture.section))
        return nullptr;
    // Connected after setSection(), so signals sent while the section loads are not counted, but
    // before the shared work settles, so signals sent during that wait are.
    connect(form.get(), &TrainingForm::savedSolution, this, [this](Solution const& s) { m_saved.append(s); });
    // The transfer state of a complete section is known once the shared folder has answered.
    settleSharedWork();
    return form;
}

// Puts a final answer straight into the local store, as if it had been entered in an earlier run.
// Tests call it before logIn(), so the answer is there when the places are loaded.
void TestSavingSolutions::storeFinal(Case const& c, QByteArray const& document)
{
    QVERIFY(storeLocalAnswer(m_learner->fixture.section, c, document, FinalVersion));
}

// Enters the two answers of a section one by one: the first must not bring up the total page, the
// second must, and with no shared folder it offers the archive instead of a transfer.
void TestSavingSolutions::enteredAnswerIsStoredLocallyOnlyWithoutSharedFolder()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::NotConfigured);
    auto const form = openForm();
    QVERIFY(form);

    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("First answer"));

    // No reply was queued, as an entry that is stored without trouble must not raise a box.
    QVERIFY(m_answerer->boxes().isEmpty());
    QVERIFY(hasIcon(caseItemOf(*form, QStringLiteral("A")), QStringLiteral("answered.png")));
    QCOMPARE(m_saved.size(), 1);
    QCOMPARE(m_saved.first().finalAnswersNum(), 1);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(localVersions(), (QMap<QString, int> { { QStringLiteral("A"), FinalVersion } }));
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("First answer"));
    QCOMPARE(transferState(*form), noTotalPage);
    QCOMPARE(shownPageOf(*form)->objectName(), QStringLiteral("MentorAnswerPage"));

    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Second answer"));

    QVERIFY(m_answerer->boxes().isEmpty());
    QCOMPARE(m_saved.size(), 2);
    QCOMPARE(localVersions(),
        (QMap<QString, int> {
            { QStringLiteral("A"), FinalVersion }, { QStringLiteral("B"), FinalVersion } }));
    QCOMPARE(documentIn(localFolder(), b), QStringLiteral("Second answer"));
    QCOMPARE(transferState(*form), archiveOffer);
    // The completing answer leads to its mentor answer, not to the total page.
    QCOMPARE(shownPageOf(*form)->objectName(), QStringLiteral("MentorAnswerPage"));
    // Without a configured shared folder nothing may be created at the place the other tests use
    // for it.
    QVERIFY(!QFileInfo::exists(sharedPath()));
}

void TestSavingSolutions::enteredAnswerIsStoredInBothPlaces()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    auto const form = openForm();
    QVERIFY(form);

    // The shared files are read straight after enterAnswer(), without the settleSharedWork() call
    // that a closing needs.
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Shared answer"));
    QVERIFY(m_answerer->boxes().isEmpty());
    QCOMPARE(sharedVersions(), (QMap<QString, int> { { QStringLiteral("A"), FinalVersion } }));
    QCOMPARE(documentIn(sharedFolder(), a), QStringLiteral("Shared answer"));
    // Both places have to hold the same version. The exact value was compared above for the shared
    // side.
    QCOMPARE(localVersions(), sharedVersions());

    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Last answer"));
    QVERIFY(m_answerer->boxes().isEmpty());
    QCOMPARE(transferState(*form), success);
    QCOMPARE(sharedVersions(),
        (QMap<QString, int> {
            { QStringLiteral("A"), FinalVersion }, { QStringLiteral("B"), FinalVersion } }));
}

void TestSavingSolutions::failedStoresOfAnEnteredAnswerAreReported_data()
{
    // Each row gives the state of the shared folder, whether the local store is broken, the
    // warnings in the order they must appear, and the state of the total page afterwards.
    QTest::addColumn<Shared>("shared");
    QTest::addColumn<bool>("localBroken");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("totalState");

    // In the rows with a broken local store the section stays incomplete, so there is no total
    // page, even where the shared folder took the answer.
    QTest::newRow("local store fails without a shared folder")
        << Shared::NotConfigured << true << QStringList { localFailedWithoutFolder } << noTotalPage;
    QTest::newRow("local store fails while the shared folder works")
        << Shared::Available << true << QStringList { localFailedWithoutFolder } << noTotalPage;
    QTest::newRow("local store fails and the shared folder vanished: both warnings, local first")
        << Shared::VanishedAfterLogin << true << QStringList { localFailedWithoutFolder, sharedFailed }
        << noTotalPage;
    // This row and the next differ in when the folder became unusable but expect the same: the
    // answer is kept locally, the section is complete, and the total page reports the failed
    // transfer.
    QTest::newRow("shared folder vanished after the login")
        << Shared::VanishedAfterLogin << false << QStringList { sharedFailedSavedLocally } << transferError;
    QTest::newRow("shared folder unreachable at the login")
        << Shared::UnreachableAtLogin << false << QStringList { sharedFailedSavedLocally } << transferError;
}

// The entered answer is the one that would complete the section.
void TestSavingSolutions::failedStoresOfAnEnteredAnswerAreReported()
{
    QFETCH(Shared, shared);
    QFETCH(bool, localBroken);
    QFETCH(QStringList, warnings);
    QFETCH(QString, totalState);
    // With A final beforehand, entering B is what decides whether the total page appears.
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")), htmlDocument(QStringLiteral("Done before")));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(shared);
    auto const form = openForm();
    QVERIFY(form);
    // Broken only after the form has opened, so that opening works on an intact folder and only
    // the store of B fails.
    if (localBroken)
        breakLocalFolder();
    // One OK for each expected warning, queued before the entry because the boxes are modal and
    // block it until they are answered.
    for (int i = 0; i < warnings.size(); ++i)
        m_answerer->answer(QMessageBox::Ok);

    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Entered"));

    QCOMPARE(texts(m_answerer->boxes()), warnings);
    // The wording was compared just above, so each box's own text is passed in and only the icon,
    // title and buttons are really checked here.
    for (AnsweredBox const& box : m_answerer->boxes())
        checkWarning(box, box.text);
    // The signal stands for a local store: a failed shared store does not suppress it, and a
    // shared store that worked alone does not cause it.
    QCOMPARE(m_saved.size(), localBroken ? 0 : 1);
    QVERIFY(hasIcon(caseItemOf(*form, QStringLiteral("B")),
        localBroken ? QStringLiteral("question.png") : QStringLiteral("answered.png")));
    QCOMPARE(transferState(*form), totalState);
    // The page stays final and the mentor's answer follows, whatever was stored.
    QCOMPARE(shownPageOf(*form)->objectName(), QStringLiteral("MentorAnswerPage"));
    // Goes back to the question to see that the entered answer can no longer be edited, even in
    // the rows where it could not be stored locally.
    showQuestion(*form, QStringLiteral("B"));
    QVERIFY(shownPageOf(*form)->findChild<QTextEdit*>(QStringLiteral("answerEdit"))->isReadOnly());
    if (!localBroken)
        QCOMPARE(localVersions().value(QStringLiteral("B")), FinalVersion);
    // The only row with this state has a broken local store, so this shows that the shared store
    // is tried even if the local one failed.
    if (shared == Shared::Available)
        QCOMPARE(documentIn(sharedFolder(), b), QStringLiteral("Entered"));
}

void TestSavingSolutions::answerNotStoredLocallyIsStoredWhenTheTabCloses_data()
{
    QTest::addColumn<LocalBreak>("how");
    QTest::newRow("no answer document could be written") << LocalBreak::FolderIsAFile;
    QTest::newRow("the document was written, the solution file was not") << LocalBreak::SolutionFileIsAFolder;
}

// The shared store of the same answer worked; the local one must still be retried.
void TestSavingSolutions::answerNotStoredLocallyIsStoredWhenTheTabCloses()
{
    // Enters an answer while the local store is broken, repairs the store, and expects closing the
    // tab to write what the entry could not.
    QFETCH(LocalBreak, how);
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    auto const form = openForm();
    QVERIFY(form);
    breakLocalFolder(how);
    m_answerer->answer(QMessageBox::Ok);
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Entered once"));
    // A solution file that is a folder tells nothing more than that the write failed.
    QCOMPARE(texts(m_answerer->boxes()),
        QStringList { how == LocalBreak::FolderIsAFile ? localFailedWithoutFolder : localFailed });
    // The shared copy is already final here. The form must not take that as a sign that nothing is
    // left to store.
    QCOMPARE(sharedVersions(), (QMap<QString, int> { { QStringLiteral("A"), FinalVersion } }));
    repairLocalFolder(how);

    // The typed text is no longer being edited at this point; closing has to remember by itself
    // that the local store still lacks it.
    QVERIFY(form->prepareToClose());
    settleSharedWork();

    // Still the one warning from the entry: the retry works without asking or telling anything.
    QCOMPARE(m_answerer->boxes().size(), 1);
    // The retry keeps the answer final; it must not be stored as a draft, which would give version
    // 1.
    QCOMPARE(localVersions(), (QMap<QString, int> { { QStringLiteral("A"), FinalVersion } }));
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("Entered once"));
    // The failed entry sent no signal, so the single one comes from the retry at closing.
    QCOMPARE(m_saved.size(), 1);
}

// A is transferred while the folder is reachable, B is entered while it is away. The transfer
// button then fails once with the folder still away and succeeds once it is back.
void TestSavingSolutions::transferRetrySucceedsOnceTheSharedFolderIsBack()
{
    m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    auto const form = openForm();
    QVERIFY(form);
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("While reachable"));
    hideSharedFolder();
    m_answerer->answer(QMessageBox::Ok);
    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("While away"));
    QCOMPARE(texts(m_answerer->boxes()), QStringList { sharedFailedSavedLocally });
    QCOMPARE(transferState(*form), transferError);

    m_answerer->answer(QMessageBox::Ok);
    clickOnTotalPage(*form, QStringLiteral("transferButton"));
    QCOMPARE(m_answerer->boxes().size(), 2);
    // The retry stores nothing locally, so its warning lacks the sentence about the local copy
    // that the entry's warning had.
    checkWarning(m_answerer->boxes().last(), sharedFailed);
    QCOMPARE(transferState(*form), transferError);

    bringBackSharedFolder();
    // The return of the folder alone transfers nothing: B arrives only through the click that
    // follows.
    QCOMPARE(sharedVersions(), (QMap<QString, int> { { QStringLiteral("A"), FinalVersion } }));
    clickOnTotalPage(*form, QStringLiteral("transferButton"));

    // The count stays at two, one box for the entry and one for the failed retry, so the
    // successful retry is silent.
    QCOMPARE(m_answerer->boxes().size(), 2);
    QCOMPARE(transferState(*form), success);
    QCOMPARE(sharedVersions(),
        (QMap<QString, int> {
            { QStringLiteral("A"), FinalVersion }, { QStringLiteral("B"), FinalVersion } }));
    QCOMPARE(documentIn(sharedFolder(), b), QStringLiteral("While away"));
}

void TestSavingSolutions::transferNeverSucceedsWhenTheSharedFolderWasUnreachableAtLogin()
{
    // The section is complete before the form opens, so the total page exists from the start and
    // shows the failed transfer without any click.
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")), htmlDocument(QStringLiteral("Answer")));
    logIn(Shared::UnreachableAtLogin);
    auto const form = openForm();
    QVERIFY(form);
    QCOMPARE(transferState(*form), transferError);
    // Nothing that happens to the folder during this run brings it back.
    QVERIFY(QFile::remove(sharedPath() + QLatin1Char('/') + user));

    // Pressed twice to show that a failed retry does not change the outcome of the next. The
    // number of boxes equals the number of presses, so each press warns once.
    for (int press = 1; press <= 2; ++press) {
        m_answerer->answer(QMessageBox::Ok);
        clickOnTotalPage(*form, QStringLiteral("transferButton"));
        QCOMPARE(m_answerer->boxes().size(), press);
        checkWarning(m_answerer->boxes().last(), sharedFailed);
        QCOMPARE(transferState(*form), transferError);
    }
    // The file that blocked the user's folder is gone by now, so the folder could be created;
    // still nothing may have been written to it.
    QVERIFY(fileNamesBelow(sharedPath()).isEmpty());
}

void TestSavingSolutions::equalSolutionsCountAsTransferredWithoutWriting()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    logIn(Shared::Available);
    {
        auto const form = openForm();
        QVERIFY(form);
        enterAnswer(*form, QStringLiteral("A"), QStringLiteral("In both places"));
    }
    QCOMPARE(sharedVersions(), localVersions());
    // Files are set back to 2001 so that even a rewrite with the same bytes leaves a trace, namely
    // a current modification time.
    QDateTime const old(QDate(2001, 1, 1), QTime(12, 0));
    for (QString const& name : fileNamesBelow(sharedPath())) {
        QFile file(sharedPath() + QLatin1Char('/') + name);
        // setFileTime() works only on an open file, and ReadWrite opens it without truncating the
        // contents.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Taken after the times were changed, so that any difference later comes from opening the
    // second form.
    QStringList const before = treeState(sharedPath());

    auto const form = openForm();
    QVERIFY(form);

    QCOMPARE(transferState(*form), success);
    QCOMPARE(treeState(sharedPath()), before);
}

// A typed answer stored in both places when the tab closed, entered later while the shared folder
// was away: the counts agree at completion, yet the shared copy holds the interim answer.
void TestSavingSolutions::staleSharedCopyIsBroughtUpToTheFinalAnswerBeforeSuccess()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    {
        auto const form = openForm();
        QVERIFY(form);
        typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Draft"));
        QVERIFY(form->prepareToClose());
        settleSharedWork();
    }
    // Closing stored the draft as version 1 in both places; this is the stale copy that remains in
    // the shared folder while A becomes final locally.
    QCOMPARE(sharedVersions(), (QMap<QString, int> { { QStringLiteral("A"), 1 } }));

    auto const form = openForm();
    QVERIFY(form);
    hideSharedFolder();
    m_answerer->answer(QMessageBox::Ok);
    // Typed after the draft that is already in the editor, which is why the shared text at the end
    // has to read "Draft and final".
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral(" and final"));
    QCOMPARE(texts(m_answerer->boxes()), QStringList { sharedFailedSavedLocally });
    bringBackSharedFolder();
    // Completes the section with the folder back. Both places now have an answer for A and one for
    // B, so only a look at the version or the text shows that A still has to be sent.
    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Last"));

    // The one box is the warning from entering A; bringing the shared copy up to date raises none.
    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(localVersions(),
        (QMap<QString, int> {
            { QStringLiteral("A"), FinalVersion }, { QStringLiteral("B"), FinalVersion } }));
    QCOMPARE(transferState(*form), success);
    QCOMPARE(sharedVersions(), localVersions());
    QCOMPARE(documentIn(sharedFolder(), a), QStringLiteral("Draft and final"));
}

// The text of an entered answer vanishes from both places: the answer stays final everywhere, the
// section is not complete and the total page does not claim a transfer until the text is entered
// again and is in the shared folder.
void TestSavingSolutions::lostTextOfAnEnteredAnswerIsGivenAgainBeforeTheTransferCounts()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    {
        auto const form = openForm();
        QVERIFY(form);
        enterAnswer(*form, QStringLiteral("A"), QStringLiteral("First text"));
        enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Text B"));
        QCOMPARE(transferState(*form), success);
    }
    // The expected versions in both places for the rest of the test. They do not change when the
    // text is lost or entered again, so the documents have to be checked separately.
    QMap<QString, int> const entered { { QStringLiteral("A"), FinalVersion },
        { QStringLiteral("B"), FinalVersion } };
    QString const localDocument = localFolder() + QLatin1Char('/') + a.answerFileName;
    QString const sharedDocument = sharedFolder() + QLatin1Char('/') + a.answerFileName;
    QVERIFY(QFile::remove(localDocument));
    QVERIFY(QFile::remove(sharedDocument));

    auto const form = openForm();
    QVERIFY(form);
    // Both answers are still final by version, but the missing text of A keeps the section from
    // counting as complete.
    QCOMPARE(transferState(*form), noTotalPage);
    showQuestion(*form, QStringLiteral("A"));
    QWidget* const page = shownPageOf(*form);
    auto* line = page->findChild<QLabel*>(QStringLiteral("lostAnswerLabel"));
    QVERIFY(line != nullptr && line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("Текст введённого ответа не найден. Введите ответ ещё раз."));
    QVERIFY(page->findChild<QTextEdit*>(QStringLiteral("answerEdit"))->toPlainText().isEmpty());

    // Typed but not entered: closing stores no draft over the entered answer, and says so.
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Typed again"));
    // The reply No makes prepareToClose() return false, so the same form and page stay in use for
    // the steps below.
    m_answerer->answer(QMessageBox::No);
    QVERIFY(!form->prepareToClose());
    QCOMPARE(texts(m_answerer->boxes()), QStringList { closeQuestion });
    QCOMPARE(localVersions(), entered);
    QCOMPARE(sharedVersions(), entered);
    QVERIFY(!QFileInfo::exists(localDocument));
    QVERIFY(!QFileInfo::exists(sharedDocument));

    // Entered again while the shared folder is away: final here, still final there.
    hideSharedFolder();
    m_answerer->answer(QMessageBox::Ok);
    // The empty text adds nothing: the answer that is entered is "Typed again", still in the
    // editor from before.
    enterAnswer(*form, QStringLiteral("A"), QString());
    QCOMPARE(texts(m_answerer->boxes()), (QStringList { closeQuestion, sharedFailedSavedLocally }));
    QVERIFY(line->isHidden());
    QCOMPARE(localVersions(), entered);
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("Typed again"));
    QCOMPARE(m_saved.last().finalAnswersNum(), 2);
    QCOMPARE(transferState(*form), transferError);

    bringBackSharedFolder();
    // The shared solution file already calls A final although its document is missing, so the
    // versions cannot tell the transfer that there is something to send.
    QCOMPARE(sharedVersions(), entered);
    clickOnTotalPage(*form, QStringLiteral("transferButton"));

    QCOMPARE(m_answerer->boxes().size(), 2);
    QCOMPARE(transferState(*form), success);
    QCOMPARE(sharedVersions(), entered);
    QCOMPARE(documentIn(sharedFolder(), a), QStringLiteral("Typed again"));
}

// Another program left the shared copy of an entered answer cut short: opening the finished
// section writes it again from the whole local copy before the page says it was passed on.
void TestSavingSolutions::tornSharedTextIsWrittenAgainBeforeTheTransferCounts()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    logIn(Shared::Available);
    {
        auto const form = openForm();
        QVERIFY(form);
        enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Весь текст ответа"));
        QCOMPARE(transferState(*form), success);
    }
    QString const localDocument = localFolder() + QLatin1Char('/') + a.answerFileName;
    QString const sharedDocument = sharedFolder() + QLatin1Char('/') + a.answerFileName;
    QByteArray const whole = fileBytes(localDocument);
    // Only the last 40 bytes are cut off. The file still exists and the versions agree in both
    // places, so only its contents show the damage.
    QVERIFY(writeFile(sharedDocument, whole.left(whole.size() - 40)));

    auto const form = openForm();
    QVERIFY(form);
    settleSharedWork();

    QCOMPARE(transferState(*form), success);
    // Compared byte by byte with the document saved before the damage, which also shows that the
    // local copy did not suffer from the torn one.
    QCOMPARE(fileBytes(sharedDocument), whole);
}

// Entered on another computer meanwhile: the shared folder holds the final answer, this one a draft.
void TestSavingSolutions::draftStoredAtClosingLeavesAFinalAnswerAlone()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    // logIn() builds the settings anew and sets the same path again, so this one serves only the
    // preparation of the shared solution below.
    settings().solutionsPath = sharedPath();
    QVERIFY(QDir().mkpath(sharedPath()));
    QVERIFY(sharedSolutionMadeOnDisk(m_learner->fixture.section).isValid());
    logIn(Shared::Available);
    auto const form = openForm();
    QVERIFY(form);
    QByteArray const entered = htmlDocument(QStringLiteral("Entered elsewhere"));
    // Stored after the form has opened, so the form started out with a shared solution that had no
    // answer for A and learns of the final one only when it stores.
    QVERIFY(storeSharedAnswer(m_learner->fixture.section, a, entered, FinalVersion));
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Draft here"));

    QVERIFY(form->prepareToClose());
    settleSharedWork();

    QVERIFY(m_answerer->boxes().isEmpty());
    // The two places may differ here: the local store takes the draft as version 1 while the
    // shared one keeps its final answer, and no box reports that.
    QCOMPARE(localVersions(), (QMap<QString, int> { { QStringLiteral("A"), 1 } }));
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("Draft here"));
    QCOMPARE(sharedVersions(), (QMap<QString, int> { { QStringLiteral("A"), FinalVersion } }));
    QCOMPARE(fileBytes(sharedFolder() + QLatin1Char('/') + a.answerFileName), entered);
    // The draft was refused by that solution, not sent to a copy beside it.
    QCOMPARE(QDir(sharedPath() + QLatin1Char('/') + user).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Раздел") });
}

void TestSavingSolutions::closingStoresTypedAnswersInBothPlacesWithOneSignal()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    Case const c = m_learner->fixture.addCase(QStringLiteral("C"));
    logIn(Shared::Available);
    {
        auto const form = openForm();
        QVERIFY(form);
        // B stays untouched, so it must be missing from the stored versions later on.
        typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Typed A"));
        typeIntoCase(*form, QStringLiteral("C"), QStringLiteral("Typed C"));

        QVERIFY(form->prepareToClose());
        settleSharedWork();

        QVERIFY(m_answerer->boxes().isEmpty());
        // Two pages are stored but the signal comes once, carrying a solution with both answers,
        // neither of them final.
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved.first().answers.size(), 2);
        QCOMPARE(m_saved.first().finalAnswersNum(), 0);
    }
    QMap<QString, int> const once { { QStringLiteral("A"), 1 }, { QStringLiteral("C"), 1 } };
    QCOMPARE(localVersions(), once);
    QCOMPARE(sharedVersions(), once);
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("Typed A"));
    QCOMPARE(documentIn(sharedFolder(), c), QStringLiteral("Typed C"));

    // Each such store raises the version again.
    auto const form = openForm();
    QVERIFY(form);
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral(" more"));
    QVERIFY(form->prepareToClose());
    settleSharedWork();
    // Only the page that was changed is stored again: A goes from 1 to 2, C was not touched in the
    // second form and stays at 1.
    QMap<QString, int> const twice { { QStringLiteral("A"), 2 }, { QStringLiteral("C"), 1 } };
    QCOMPARE(localVersions(), twice);
    QCOMPARE(sharedVersions(), twice);
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("Typed A more"));
}

void TestSavingSolutions::closingWithNothingTypedWritesNothing()
{
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")), htmlDocument(QStringLiteral("Entered")));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    auto const form = openForm();
    QVERIFY(form);
    // Opens the page of the unanswered case without typing, since a page that was merely looked at
    // must not be stored.
    showQuestion(*form, QStringLiteral("B"));
    // Both trees are recorded after the form has opened and the page is shown, so the comparison
    // covers the closing alone.
    QStringList const local = treeState(m_learner->work.filePath(QStringLiteral("localData")));
    QStringList const shared = treeState(sharedPath());

    QVERIFY(form->prepareToClose());
    settleSharedWork();

    QVERIFY(m_saved.isEmpty());
    QCOMPARE(treeState(m_learner->work.filePath(QStringLiteral("localData"))), local);
    QCOMPARE(treeState(sharedPath()), shared);
}

void TestSavingSolutions::closingWhenTheLocalStoreFailsAsksOnce_data()
{
    QTest::addColumn<LocalBreak>("how");
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::newRow("no document can be written, answered No: the tab stays and the typed text is kept")
        << LocalBreak::FolderIsAFile << QMessageBox::No;
    QTest::newRow("only the solution file cannot be written, answered No: the typed text is kept")
        << LocalBreak::SolutionFileIsAFolder << QMessageBox::No;
    QTest::newRow("answered Yes: the tab closes without a second question")
        << LocalBreak::FolderIsAFile << QMessageBox::Yes;
}

// Closes the form with two typed pages while the local store is broken. With Yes the closing goes
// on and the pages reach the shared folder; with No the test repairs the store and closes again to
// show that no text was lost.
void TestSavingSolutions::closingWhenTheLocalStoreFailsAsksOnce()
{
    QFETCH(LocalBreak, how);
    QFETCH(QMessageBox::StandardButton, reply);
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::Available);
    auto const form = openForm();
    QVERIFY(form);
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Typed A"));
    typeIntoCase(*form, QStringLiteral("B"), QStringLiteral("Typed B"));
    breakLocalFolder(how);
    m_answerer->answer(reply);
    // A spare reply: only one box is expected, but a wrong second one would be answered and then
    // counted below instead of blocking the test.
    m_answerer->answer(QMessageBox::Yes);

    // The return value follows the learner's reply: true lets the tab close, false keeps it open.
    QCOMPARE(form->prepareToClose(), reply == QMessageBox::Yes);
    settleSharedWork();

    QCOMPARE(m_answerer->boxes().size(), 1);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.title, saveErrorTitle);
    QCOMPARE(box.text, closeQuestion);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    // Holds for both replies, since the local store failed either way.
    QVERIFY(m_saved.isEmpty());

    if (reply == QMessageBox::Yes) {
        // Closing went on: the shared folder got every page.
        QCOMPARE(sharedVersions(),
            (QMap<QString, int> { { QStringLiteral("A"), 1 }, { QStringLiteral("B"), 1 } }));
        return;
    }
    // Refused at the first page: no page went anywhere, and both still count as unsaved.
    QVERIFY(!QFileInfo::exists(sharedSolutionFile()) || sharedVersions().isEmpty());
    // From here on only the rows answered No run. The second closing has to store both pages
    // without asking again.
    repairLocalFolder(how);
    QVERIFY(form->prepareToClose());
    settleSharedWork();
    QCOMPARE(m_answerer->boxes().size(), 1);
    // Both are at version 1, so the refused attempt did not raise any version, even where only the
    // solution file could not be written.
    QCOMPARE(
        localVersions(), (QMap<QString, int> { { QStringLiteral("A"), 1 }, { QStringLiteral("B"), 1 } }));
    QCOMPARE(documentIn(localFolder(), a), QStringLiteral("Typed A"));
    QCOMPARE(documentIn(localFolder(), b), QStringLiteral("Typed B"));
    QCOMPARE(m_saved.size(), 1);
}

void TestSavingSolutions::archiveOfTheAnswersIsWrittenAndShown()
{
    m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn(Shared::NotConfigured);
    auto const form = openForm();
    QVERIFY(form);
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Archived A"));
    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Archived B"));
    QCOMPARE(transferState(*form), archiveOffer);
    QString const archive = m_learner->work.filePath(QStringLiteral("Архивы/Мои ответы.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(archive).path()));
    // Queued for the file dialog that the click opens, so this test also covers the way through
    // the dialog.
    m_answerer->chooseFile(archive);

    clickOnTotalPage(*form, QStringLiteral("archiveButton"));

    // Zero shows that the dialog really appeared and used the queued path.
    QCOMPARE(m_answerer->pending(), 0);
    QVERIFY(m_answerer->boxes().isEmpty());
    QString const unpacked = m_learner->work.filePath(QStringLiteral("unpacked"));
    QVERIFY(extract(archive, unpacked));
    // The archive carries the manifest as well; the solution folder itself never gets it.
    QStringList withManifest = fileNamesBelow(localFolder()) << handInManifestFileName();
    withManifest.sort();
    QVERIFY(!fileNamesBelow(localFolder()).contains(handInManifestFileName()));
    QCOMPARE(fileNamesBelow(unpacked), withManifest);
    // Runs over the names in the solution folder and so leaves out the manifest, which has no
    // counterpart there.
    for (QString const& name : fileNamesBelow(localFolder()))
        QCOMPARE(fileBytes(unpacked + QLatin1Char('/') + name),
            fileBytes(localFolder() + QLatin1Char('/') + name));
    // The archive has to be the only file in its folder; a temporary file left beside it would
    // show up here.
    QCOMPARE(fileNamesBelow(QFileInfo(archive).path()), QStringList { QStringLiteral("Мои ответы.zip") });
    // The file manager is another program that records its call with some delay, so the check is
    // repeated until it matches or times out. It is given the archive's folder, not the archive.
    QTRY_COMPARE(m_fileManager.openedPaths(), QStringList { QFileInfo(archive).path() });
}

void TestSavingSolutions::archiveInAMissingFolderIsWrittenThere()
{
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")), htmlDocument(QStringLiteral("Entered")));
    logIn(Shared::NotConfigured);
    auto const form = openForm();
    QVERIFY(form);
    QCOMPARE(transferState(*form), archiveOffer);
    QString const archive = m_learner->work.filePath(QStringLiteral("Архивы/2024/Мои ответы.zip"));

    // Sends the page's signal directly instead of clicking, which skips the dialog and hands over
    // a path whose folders do not exist yet.
    emit form->findChild<TotalPage*>()->requestedArchiveSave(archive);

    QVERIFY(m_answerer->boxes().isEmpty());
    QString const unpacked = m_learner->work.filePath(QStringLiteral("unpacked"));
    QVERIFY(extract(archive, unpacked));
    QStringList withManifest = fileNamesBelow(localFolder()) << handInManifestFileName();
    withManifest.sort();
    QCOMPARE(fileNamesBelow(unpacked), withManifest);
    QTRY_COMPARE(m_fileManager.openedPaths(), QStringList { QFileInfo(archive).path() });
}

void TestSavingSolutions::archiveThatCannotBeShownIsReportedWithItsPath_data()
{
    // Where a row contains %1, the test puts the work folder in its place; that folder is
    // different in each run and not known when the table is filled.
    QTest::addColumn<QString>("path");
    QTest::newRow("a path as the save dialog gives it") << QStringLiteral("%1/Архивы/Мои ответы.zip");
    QTest::newRow("a path relative to the working folder is given in full")
        << QStringLiteral("Архивы/Мои ответы.zip");
}

// Where no file manager can be shown the learner is told where the archive went.
void TestSavingSolutions::archiveThatCannotBeShownIsReportedWithItsPath()
{
    QFETCH(QString, path);
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")), htmlDocument(QStringLiteral("Entered")));
    logIn(Shared::NotConfigured);
    auto const form = openForm();
    QVERIFY(form);
    // Only the absolute row has the marker. The other path is passed on as it is, relative to the
    // current folder.
    QString const archive = path.contains(QLatin1String("%1")) ? path.arg(m_learner->work.path()) : path;
    // The same for both rows, because the learner's work folder is the current folder during the
    // test. The box has to name this full path even if the given one was relative.
    QString const fullPath = m_learner->work.filePath(QStringLiteral("Архивы/Мои ответы.zip"));
    m_fileManager.setFailing(true);
    m_answerer->answer(QMessageBox::Ok);

    emit form->findChild<TotalPage*>()->requestedArchiveSave(archive);

#ifdef Q_OS_WIN
    // An explorer that cannot be started records nothing.
    QCOMPARE(m_fileManager.openedPaths(), QStringList());
#else
    QCOMPARE(m_fileManager.openedPaths(), QStringList { QFileInfo(fullPath).path() });
#endif
    // No waiting is needed: the box is answered while the signal is being handled, so all is done
    // when the emit returns.
    QCOMPARE(m_answerer->boxes().size(), 1);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, archiveSavedTitle);
    QCOMPARE(box.text, archiveSavedText + QDir::toNativeSeparators(fullPath));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    // The box as it was shown must not mark a button as default or auto-default either, which goes
    // further than the property checked above.
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(box.shownAutoDefault, QMessageBox::StandardButtons());
    QString const unpacked = m_learner->work.filePath(QStringLiteral("unpacked"));
    // Failing to show the folder must not affect the archive, so it has to be there, complete and
    // readable.
    QVERIFY(extract(fullPath, unpacked));
    QStringList withManifest = fileNamesBelow(localFolder()) << handInManifestFileName();
    withManifest.sort();
    QCOMPARE(fileNamesBelow(unpacked), withManifest);
}

void TestSavingSolutions::archiveThatCannotBeWrittenLeavesThePathAlone_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("under a file that stands where the folder should be") << QStringLiteral("file as folder");
    QTest::newRow("over the solution file of the folder it packs") << QStringLiteral("solution file");
    QTest::newRow("inside the solution folder it packs") << QStringLiteral("inside solution folder");
    QTest::newRow("on a disk that fills while it is written, over an older archive")
        << QStringLiteral("small disk");
}

void TestSavingSolutions::archiveThatCannotBeWrittenLeavesThePathAlone()
{
    QFETCH(QString, layout);
    // On the small disk, answers large enough not to fit even when packed.
    QByteArray const answer = htmlDocument(
        layout == QStringLiteral("small disk") ? incompressibleText(40000) : QStringLiteral("Ответ"));
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")), answer);
    storeFinal(m_learner->fixture.addCase(QStringLiteral("B")), answer);
    logIn(Shared::NotConfigured);
    // Stays null in the other layouts, which the checks below use to recognise this one. Declared
    // before the form, so the disk is released only after the form is gone.
    std::unique_ptr<SmallDisk> disk;
    QString folder = localFolder();
    QByteArray const olderArchive = "an older archive";
    // The row "inside solution folder" has no branch: the folder keeps its first value, the
    // solution folder, and the archive path is built in it.
    if (layout == QStringLiteral("file as folder")) {
        folder = m_learner->work.filePath(QStringLiteral("blocker"));
        QVERIFY(writeFile(folder, "a file"));
    } else if (layout == QStringLiteral("small disk")) {
        disk = std::make_unique<SmallDisk>(64);
        // Mounting needs rights that not every machine grants, so this row is skipped there
        // instead of failing.
        if (!disk->isMounted())
            QSKIP("mounting a small tmpfs was refused; the full disk cannot be arranged");
        folder = disk->path();
        QVERIFY(writeFile(disk->filePath(QStringLiteral("Мои ответы.zip")), olderArchive));
        // Measured after the older archive was written, so the filler leaves the intended space
        // beside it.
        qint64 const free = QStorageInfo(folder).bytesAvailable();
        // Leaves about 16 KB. One answer has 35000 letters out of 26, roughly 4.7 bits each, so it
        // takes about 20 KB even when packed, and the disk fills before the first of the two is
        // complete.
        QVERIFY(writeFile(disk->filePath(QStringLiteral("filler")), QByteArray(free - 16 * 1024, 'x')));
    }
    QString const archive = layout == QStringLiteral("solution file")
        ? localSolutionFile()
        : folder + QStringLiteral("/Мои ответы.zip");
    QStringList const before = disk ? fileNamesBelow(folder) : QStringList();
    // Recorded before the form opens, so neither opening it nor the failed archive may change the
    // solution folder.
    QStringList const solutionBefore = treeState(localFolder());
    auto const form = openForm();
    QVERIFY(form);
    QCOMPARE(transferState(*form), archiveOffer);
    m_answerer->answer(QMessageBox::Ok);

    emit form->findChild<TotalPage*>()->requestedArchiveSave(archive);

    QCOMPARE(m_answerer->boxes().size(), 1);
    checkWarning(m_answerer->boxes().first(), archiveFailed);
    if (disk) {
        // The older archive has to survive byte for byte, and the list of names shows that no
        // partly written file stays beside it.
        QCOMPARE(fileBytes(archive), olderArchive);
        QCOMPARE(fileNamesBelow(folder), before);
    } else if (layout == QStringLiteral("file as folder")) {
        QVERIFY(!QFileInfo::exists(archive));
    }
    // The main check for the two layouts that aim into the solution folder: the solution file must
    // not be overwritten and no archive may appear among the answers.
    QCOMPARE(treeState(localFolder()), solutionBefore);
    // Nothing was saved, so no folder may be shown.
    QCOMPARE(m_fileManager.callsStartedSoFar(), QStringList());
}

void TestSavingSolutions::archiveOfAnIncompleteSectionIsRefused_data()
{
    QTest::addColumn<bool>("textLost");
    QTest::newRow("the stored answer is no longer final, as after a damaged solution file") << false;
    QTest::newRow("the text of the entered answer is lost") << true;
}

void TestSavingSolutions::archiveOfAnIncompleteSectionIsRefused()
{
    QFETCH(bool, textLost);
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    storeFinal(a, htmlDocument(QStringLiteral("Entered")));
    logIn(Shared::NotConfigured);
    auto const form = openForm();
    QVERIFY(form);
    // The section is complete when the page appears and is damaged only afterwards, so the answers
    // have to be checked again at the click.
    QCOMPARE(transferState(*form), archiveOffer);
    // One row removes the document and keeps the final version; the other stores version 3, which
    // is not final, with an empty document. Either is enough to refuse the archive.
    if (textLost)
        QVERIFY(QFile::remove(localFolder() + QLatin1Char('/') + a.answerFileName));
    else
        QVERIFY(storeLocalAnswer(m_learner->fixture.section, a, QByteArray(), 3));
    QString const archive = m_learner->work.filePath(QStringLiteral("Мои ответы.zip"));
    // Both replies are needed, in this order: the dialog asks for the path first, and the refusal
    // follows as a warning.
    m_answerer->chooseFile(archive);
    m_answerer->answer(QMessageBox::Ok);

    clickOnTotalPage(*form, QStringLiteral("archiveButton"));

    // Waits until both replies are used up, which means that the dialog and the warning have both
    // appeared.
    QTRY_COMPARE(m_answerer->pending(), 0);
    QCOMPARE(m_answerer->boxes().size(), 1);
    checkWarning(m_answerer->boxes().first(), incompleteArchive);
    QVERIFY(!QFileInfo::exists(archive));
    QCOMPARE(m_fileManager.callsStartedSoFar(), QStringList());
}

// Generates main() with an application object for widgets. The moc include below it is needed
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSavingSolutions)
#include "tst_savingsolutions.moc"
