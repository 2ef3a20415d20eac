/*
 * Runs the learner's main window against a shared folder on disk and checks what it shows of a
 * mentor's feedback: the mark on the section's entry, the icons in the list of cases, the mentor
 * answer page, the total page, the PDF and the local copy. A test first plays the other parties,
 * storing a learner's answers in the share and sending feedback on them, then logs in through the
 * form and opens the section. The settings and SolutionRegistry are global and hold the current
 * user, so the helpers that act for a learner clear the user afterwards, and endRun() stands
 * between two logins of one test. Shared work is queued, hence the waits for SharedQueue before
 * results are read.
 */
#include "feedback.h"
#include "feedbackregistry.h"
#include "mainwindow.h"
#include "mentoranswerpage.h"
#include "recordcheck.h"
#include "sectionwidget.h"
#include "settings.h"
#include "sharedqueue.h"
#include "solutionregistry.h"
#include "totalpage.h"
#include "trainingform.h"

#include "fixtures.h"
#include "formdriver.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <memory>

using SolutionRegistry::Local;

namespace {

// Names typed by hand rather than chosen, which is why logIn() fills in the surname and first name
// fields.
QByteArray const trainingSettings = R"({
    "loginType": "FirstNameAndSurname",
    "sectionsPath": "sections",
    "solutionsPath": "shared"
})";

// One learner as a test needs them: the names to type at login, the text of their answer to the
// first case, and the mentor's verdict and comment on it.
struct Learner {
    QString surname;
    QString firstName;
    QString answer;
    Verdict verdict;
    QString comment;

    // Surname first, with one space: logIn() compares this with the user name that the login form
    // registers.
    QString userName() const { return surname + QLatin1Char(' ') + firstName; }
};

// Tests pick learners by index, so the order matters: 0 passed, 1 did not pass and has a comment
// of two lines, 2 has a comment without a verdict.
QList<Learner> const learners {
    { QStringLiteral("Попов"), QStringLiteral("Андрей"), QStringLiteral("Рассажу их по разным партам."),
        Verdict::Passed, QStringLiteral("Верно: сначала развести, потом выслушать.") },
    { QStringLiteral("Смирнова"), QStringLiteral("Ольга"), QStringLiteral("Позвоню родителям обоих."),
        Verdict::NotPassed, QStringLiteral("Рано звать родителей.\nСначала поговорите с мальчиками.") },
    { QStringLiteral("Козлов"), QStringLiteral("Павел"), QStringLiteral("Поговорю с каждым отдельно."),
        Verdict::None, QStringLiteral("Хорошо, но чем закончится разговор?") },
};

QString const newFeedbackMark = QStringLiteral("Новый отзыв наставника");

// The text of a PDF as a reader that selects it gets it, spaces and line breaks made single.
QString pdfText(QString const& path)
{
    // The last argument, a dash, sends the text to standard output instead of a file beside the
    // PDF.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") });
    // A timeout or a failed conversion gives an empty text, and the searches for expected parts
    // then fail in the calling test.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

QLabel* feedbackMarkOf(MainWindow const& window)
{
    // The fixture holds a single section, so its entry is the first. Null means that the list has
    // no entry or the entry has no such label.
    QList<SectionWidget*> const entries = sectionEntries(window);
    return entries.isEmpty() ? nullptr : entries.first()->findChild<QLabel*>(QStringLiteral("feedbackLabel"));
}

bool showsNewFeedbackMark(MainWindow const& window)
{
    QLabel* const mark = feedbackMarkOf(window);
    // isHidden() asks about the label itself. isVisible() would also be false whenever a parent is
    // out of sight, for example while another tab is in front.
    return mark != nullptr && !mark->isHidden() && mark->text() == newFeedbackMark;
}

// What the mentor answer page of the case shows of the feedback, reached as a learner does: the
// case in the list, then "К ответу наставника". Empty while the box is hidden.
struct ShownFeedback {
    // Tells a hidden box from a shown one whose verdict is empty, as it is for a comment without a
    // verdict.
    bool shown = false;
    QString verdict;
    QString comment;
};

ShownFeedback feedbackOnMentorPage(TrainingForm& form, QString const& caseName)
{
    showQuestion(form, caseName);
    clickOnShownPage(form, QStringLiteral("toMentorAnswerButton"));
    auto* page = qobject_cast<MentorAnswerPage*>(shownPageOf(form));
    if (page == nullptr)
        return {};
    auto* box = page->findChild<QGroupBox*>(QStringLiteral("feedbackBox"));
    auto* verdict = page->findChild<QLabel*>(QStringLiteral("feedbackVerdictLabel"));
    // Here isVisible() is right: the page has just been brought up, so the box must really be on
    // screen, not merely left unhidden.
    if (box == nullptr || !box->isVisible() || box->title() != QStringLiteral("Отзыв наставника"))
        return {};
    // A hidden verdict label is read as no verdict, whatever text it may still hold.
    return { true, verdict->isVisible() ? verdict->text() : QString(),
        page->findChild<QLabel*>(QStringLiteral("feedbackCommentLabel"))->text() };
}

// The total page's line on the reviews; empty while it is hidden.
QString reviewLine(TrainingForm& form)
{
    auto* total = form.findChild<TotalPage*>();
    auto* line = total == nullptr ? nullptr : total->findChild<QLabel*>(QStringLiteral("reviewLabel"));
    return line == nullptr || line->isHidden() ? QString() : line->text();
}

// Every feedback file below `root` with its bytes and time.
QStringList feedbackFilesBelow(QString const& root)
{
    // Comparing two such lists, taken before and after a run, shows a file that was added, removed
    // or rewritten, even with the same content.
    return treeState(root).filter(QStringLiteral(".kvfb"));
}

} // namespace

class TestLearnerFeedback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachLearnerSeesTheirOwnFeedbackAndNoOther_data();
    void eachLearnerSeesTheirOwnFeedbackAndNoOther();
    void markOfNewFeedbackGoesOnceTheSectionIsOpenedAndComesBackWithAChange();
    void feedbackOnAnotherAnswerIsNotShown_data();
    void feedbackOnAnotherAnswerIsNotShown();
    void forgedOrBrokenFeedbackFileChangesNothing_data();
    void forgedOrBrokenFeedbackFileChangesNothing();
    void feedbackShowsOfflineFromTheLocalCopy();
    void pdfOfTheAnswersHoldsTheFeedbackUnderTheAnswer();
    void sectionWithoutFeedbackLooksAsBefore();

private:
    QString sharedPath() const { return m_work->filePath(QStringLiteral("shared")); }
    // The learner's two answers entered in the shared folder, as their other computer left them.
    void shareAnswersOf(Learner const& learner);
    // The learner's feedback on their first answer, sent as the organiser's tool sends it.
    void sendFeedbackTo(Learner const& learner, QString const& comment);
    // A new window, logged in as `learner` once the shared folder is agreed, or unreachable.
    void logIn(MainWindow& window, Learner const& learner);
    // Opens the only section and gives its form.
    TrainingForm* openSection(MainWindow& window);
    // The local copy beside the learner's local solution (logged in), null when there is none.
    QByteArray localCopy() const;
    // Ends a login: the registry forgets the user, as a new start of the program does.
    void endRun();

    // The fixture's section lies inside this folder, so cleanup() lets go of the fixture first.
    std::unique_ptr<WorkingFolder> m_work;
    std::unique_ptr<SectionFixture> m_fixture;
    // In the order of the list: the first case is the one that gets feedback, the second is
    // normally entered but left without any.
    QList<Case> m_cases;
};

void TestLearnerFeedback::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestLearnerFeedback::init()
{
    SolutionRegistry::resetForTests();
    m_work = std::make_unique<WorkingFolder>();
    m_fixture = std::make_unique<SectionFixture>(
        m_work->filePath(QStringLiteral("sections/Этика")), QStringLiteral("Этика"));
    m_cases.clear();
    // This case has its own question and mentor texts because the PDF test looks for the mentor's
    // sentence to check the order of the parts.
    m_cases << m_fixture->addCase(QStringLiteral("Ссора"),
        htmlDocument(QStringLiteral("Почему мальчики поссорились?")),
        htmlDocument(QStringLiteral("Наставник советует выслушать обоих.")));
    m_cases << m_fixture->addCase(QStringLiteral("Опоздание"));
    QVERIFY(m_fixture->section.save());
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    QVERIFY(QDir().mkpath(sharedPath()));
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    // Set by hand, since answers and feedback are put into the share before a test creates its
    // window.
    settings().solutionsPath = sharedPath();
}

void TestLearnerFeedback::cleanup()
{
    // Queued work may still be using the shared folder, so it has to end before the working folder
    // is dropped and the registry forgets the user.
    QVERIFY(SharedQueue::waitUntilIdle(20000));
    m_fixture.reset();
    m_work.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestLearnerFeedback::shareAnswersOf(Learner const& learner)
{
    // Whose answers these are comes from the registry's current user, not from an argument. It is
    // cleared at the end so that the window later starts without anyone logged in.
    SolutionRegistry::setCurrentUser(learner.userName());
    // FinalVersion makes the answer an entered one. A lower number, such as the 2 used in
    // feedbackOnAnotherAnswerIsNotShown(), leaves a draft.
    QVERIFY(storeSharedAnswer(m_fixture->section, m_cases.at(0), htmlDocument(learner.answer), FinalVersion));
    QVERIFY(storeSharedAnswer(
        m_fixture->section, m_cases.at(1), htmlDocument(QStringLiteral("Спрошу о причине.")), FinalVersion));
    SolutionRegistry::setCurrentUser(QString());
}

void TestLearnerFeedback::sendFeedbackTo(Learner const& learner, QString const& comment)
{
    // Callers run shareAnswersOf() for the same learner first, so that there is an answer for the
    // feedback to refer to; the isValid() check below stops the sending when the entry has none.
    SolutionRegistry::setCurrentUser(learner.userName());
    FeedbackEntry const entry = feedbackOn(m_fixture->section, m_cases.at(0), learner.verdict, comment);
    QVERIFY(entry.answer.isValid());
    QVERIFY(sendFeedback(m_fixture->section, { entry }));
    SolutionRegistry::setCurrentUser(QString());
}

void TestLearnerFeedback::logIn(MainWindow& window, Learner const& learner)
{
    window.show();
    // The sections have to be found before the form is used; the fixture provides exactly one.
    QTRY_COMPARE(foundSections(window).size(), 1);
    // The login form offers the name last logged in with; this learner types their own.
    for (char const* edit : { "surnameEdit", "firstNameEdit" }) {
        auto* line = window.findChild<QLineEdit*>(QString::fromLatin1(edit));
        QTRY_VERIFY(line->isVisible());
        line->clear();
    }
    logInByName(window, learner.surname, learner.firstName);
    // Catches a name that was mistyped or mixed with the offered one, which would otherwise show
    // up later as missing feedback.
    QCOMPARE(SolutionRegistry::currentUser(), learner.userName());
    // Lets the work that the login put in the queue finish, so that the mark and the local copy
    // can be checked straight after this call.
    QVERIFY(SharedQueue::waitUntilIdle(20000));
}

TrainingForm* TestLearnerFeedback::openSection(MainWindow& window)
{
    openEntry(window, 0);
    TrainingForm* const form = currentForm(window);
    // With no form there is nothing to settle. The null goes back to the caller, which checks it
    // with QVERIFY, because this helper returns a value and cannot use that macro itself.
    if (form != nullptr)
        settleSharedWork();
    return form;
}

QByteArray TestLearnerFeedback::localCopy() const
{
    // The solution is looked up for the current user, so this has to be called after logIn() and
    // before endRun().
    Solution const local = SolutionRegistry::solutionFor(Local, m_fixture->section);
    QString const path = local.dir().absoluteFilePath(Feedback::fileNameFor(local.fileName));
    // A missing file gives a null array, which sectionWithoutFeedbackLooksAsBefore() tests for.
    return QFile::exists(path) ? fileBytes(path) : QByteArray();
}

void TestLearnerFeedback::endRun()
{
    // Called once the run's window is destroyed. The wait comes first, since resetting the
    // registry under work still in the queue would change the user it runs for.
    QVERIFY(SharedQueue::waitUntilIdle(20000));
    SolutionRegistry::resetForTests();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    // The fresh settings do not carry the path that init() put in, so it is set again for the next
    // run.
    settings().solutionsPath = sharedPath();
}

void TestLearnerFeedback::eachLearnerSeesTheirOwnFeedbackAndNoOther_data()
{
    // Index into `learners`. An empty verdict still counts as a checked answer: the third row
    // expects 1 checked and 0 not passed.
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("reviews");
    QTest::newRow("the first learner, whose answer passed")
        << 0 << "Зачтено"
        << "Наставник проверил ответов: 1, из них «Не зачтено»: 0.";
    QTest::newRow("the second learner, whose answer did not pass")
        << 1 << "Не зачтено"
        << "Наставник проверил ответов: 1, из них «Не зачтено»: 1.";
    QTest::newRow("the third learner, commented without a verdict")
        << 2 << ""
        << "Наставник проверил ответов: 1, из них «Не зачтено»: 0.";
}

// Three learners' feedback files lie in the share; each learner sees their own comment and
// verdict and no other's, and the client writes none of the shared files.
void TestLearnerFeedback::eachLearnerSeesTheirOwnFeedbackAndNoOther()
{
    QFETCH(int, who);
    QFETCH(QString, verdict);
    QFETCH(QString, reviews);
    // All three learners' files are in place before one of them logs in, so a mix-up between them
    // would have something wrong to show.
    for (Learner const& learner : learners) {
        shareAnswersOf(learner);
        sendFeedbackTo(learner, learner.comment);
    }
    QStringList const sharedFeedback = feedbackFilesBelow(sharedPath());
    // One file for each learner: three learners with one section give three.
    QCOMPARE(sharedFeedback.size(), learners.size());
    Learner const learner = learners.at(who);

    MainWindow window;
    logIn(window, learner);
    QVERIFY(showsNewFeedbackMark(window));
    TrainingForm* const form = openSection(window);
    QVERIFY(form != nullptr);

    QListWidgetItem* const reviewed = caseItemOf(*form, QStringLiteral("Ссора"));
    QVERIFY(hasIcon(reviewed, QStringLiteral("reviewed.png")));
    // Without a verdict the tip only says that feedback exists: for learner 2 it ends in «есть»,
    // for learner 0 in «Зачтено».
    QCOMPARE(reviewed->toolTip(),
        QStringLiteral("Отзыв наставника: %1").arg(verdict.isEmpty() ? QStringLiteral("есть") : verdict));
    // Entered but not reviewed, so it keeps the ordinary icon of an answered case.
    QVERIFY(hasIcon(caseItemOf(*form, QStringLiteral("Опоздание")), QStringLiteral("answered.png")));
    QCOMPARE(reviewLine(*form), reviews);
    ShownFeedback const shown = feedbackOnMentorPage(*form, QStringLiteral("Ссора"));
    QVERIFY(shown.shown);
    QCOMPARE(shown.verdict, verdict);
    QCOMPARE(shown.comment, learner.comment);
    QVERIFY(!feedbackOnMentorPage(*form, QStringLiteral("Опоздание")).shown);
    // The local copy holds the learner's own feedback; the shared files are as the organiser left them.
    Feedback copy;
    // A missing copy would parse to an empty object here, and the checks that follow need the
    // learner's name and exactly one entry.
    QVERIFY(copy.readRecord(QJsonDocument::fromJson(localCopy()).object()));
    QCOMPARE(copy.userName, learner.userName());
    QCOMPARE(copy.entries.size(), 1);
    QCOMPARE(copy.entries.first().comment, learner.comment);
    // The list carries times as well as bytes, so even rewriting a file with the same content
    // would fail here.
    QCOMPARE(feedbackFilesBelow(sharedPath()), sharedFeedback);
}

// Three runs on one working folder: the first sees the mark and opens the section, the second
// finds it gone, the third finds it back after the mentor sends another comment.
void TestLearnerFeedback::markOfNewFeedbackGoesOnceTheSectionIsOpenedAndComesBackWithAChange()
{
    Learner const learner = learners.at(0);
    shareAnswersOf(learner);
    sendFeedbackTo(learner, learner.comment);
    {
        MainWindow window;
        logIn(window, learner);
        QVERIFY(showsNewFeedbackMark(window));
        QVERIFY(openSection(window) != nullptr);
        // Back to the list of sections with the opened one still there: the mark must go within
        // the same run, not only at the next login.
        tabsOf(window)->setCurrentIndex(0);
        QVERIFY(feedbackMarkOf(window)->isHidden());
    }
    endRun();
    {
        MainWindow window;
        logIn(window, learner);
        // endRun() has cleared what the registry held in memory, so the knowledge that this
        // feedback was seen must have been kept on disk.
        QVERIFY2(feedbackMarkOf(window)->isHidden(), "seen feedback is new again at the next login");
    }
    endRun();
    // Same answer and same verdict; the comment alone differs, and that must be enough to count as
    // new.
    sendFeedbackTo(learner, QStringLiteral("Дополню: спросите и о причине."));
    {
        MainWindow window;
        logIn(window, learner);
        QVERIFY(showsNewFeedbackMark(window));
        TrainingForm* const form = openSection(window);
        QVERIFY(form != nullptr);
        QCOMPARE(feedbackOnMentorPage(*form, QStringLiteral("Ссора")).comment,
            QStringLiteral("Дополню: спросите и о причине."));
    }
}

void TestLearnerFeedback::feedbackOnAnotherAnswerIsNotShown_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("feedback on an earlier version of the answer") << "version";
    QTest::newRow("feedback on another text of the answer") << "text";
    QTest::newRow("feedback on a case the learner has not entered") << "case";
}

// Starts from a fitting entry and spoils what ties it to the answer: its version, its document
// hash or its case. Feedback that does not fit must leave no trace in the list, the pages or the
// totals.
void TestLearnerFeedback::feedbackOnAnotherAnswerIsNotShown()
{
    QFETCH(QString, change);
    Learner const learner = learners.at(1);
    shareAnswersOf(learner);
    SolutionRegistry::setCurrentUser(learner.userName());
    FeedbackEntry entry = feedbackOn(m_fixture->section, m_cases.at(0), learner.verdict, learner.comment);
    if (change == QStringLiteral("version")) {
        // The learner's answer is stored as FinalVersion, so 3 stands for a version they have
        // since gone past. Case and hash still match.
        entry.answer.version = 3;
    } else if (change == QStringLiteral("text")) {
        // Case and version still match; the hash belongs to a text that is not the one stored.
        entry.answer.documentSha256 = QString::fromLatin1(QCryptographicHash::hash(
            htmlDocument(QStringLiteral("Прежний текст.")), QCryptographicHash::Sha256)
                                                              .toHex());
    } else {
        // The second case holds only a draft: the feedback names it as if it were entered.
        QVERIFY(storeSharedAnswer(
            m_fixture->section, m_cases.at(1), htmlDocument(QStringLiteral("Черновик.")), 2));
        // The version is left as it was for the first case, an entered answer, while the stored
        // document is version 2. The hash is that of the draft, so a mismatch of text cannot be
        // the reason for refusing it.
        entry.answer.caseId = m_cases.at(1).id;
        entry.answer.documentSha256 = QString::fromLatin1(
            QCryptographicHash::hash(htmlDocument(QStringLiteral("Черновик.")), QCryptographicHash::Sha256)
                .toHex());
    }
    QVERIFY(sendFeedback(m_fixture->section, { entry }));
    SolutionRegistry::setCurrentUser(QString());

    MainWindow window;
    logIn(window, learner);
    QVERIFY(feedbackMarkOf(window)->isHidden());
    TrainingForm* const form = openSection(window);
    QVERIFY(form != nullptr);
    // Both cases are checked, since the last row points its feedback at the second one.
    for (Case const& c : qAsConst(m_cases)) {
        QVERIFY(!hasIcon(caseItemOf(*form, c.name), QStringLiteral("reviewed.png")));
        QVERIFY(caseItemOf(*form, c.name)->toolTip().isEmpty());
    }
    QVERIFY(!feedbackOnMentorPage(*form, QStringLiteral("Ссора")).shown);
    QCOMPARE(reviewLine(*form), QString());
}

void TestLearnerFeedback::forgedOrBrokenFeedbackFileChangesNothing_data()
{
    QTest::addColumn<QString>("forgery");
    QTest::newRow("the other learner's file copied into the folder") << "other user";
    QTest::newRow("a file for another section") << "other section";
    QTest::newRow("a file that is no JSON") << "broken";
    QTest::newRow("a file larger than any record") << "huge";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to a feedback file outside the folder") << "link out";
}

// A learner can write into their own shared folder, and so can anyone with access to the share:
// what lies there in place of the organiser's file is not taken, and the copy already kept stays.
void TestLearnerFeedback::forgedOrBrokenFeedbackFileChangesNothing()
{
    QFETCH(QString, forgery);
    // Skipped before anything is set up, as pipes and links cannot be made on every platform.
    if (forgery == QStringLiteral("pipe") || forgery == QStringLiteral("link out"))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    Learner const learner = learners.at(0);
    shareAnswersOf(learner);
    sendFeedbackTo(learner, learner.comment);
    QByteArray kept;
    {
        MainWindow window;
        logIn(window, learner);
        // Taken while the learner is still logged in, because localCopy() depends on the current
        // user. The bytes are compared again at the end.
        kept = localCopy();
        QVERIFY(!kept.isEmpty());
    }
    endRun();

    // Needed to find this learner's shared solution, beside which the feedback file lies; cleared
    // again before the window is made.
    SolutionRegistry::setCurrentUser(learner.userName());
    Solution const shared = sharedSolutionOnDisk(m_fixture->section);
    QString const path = shared.dir().absoluteFilePath(Feedback::fileNameFor(shared.fileName));
    Feedback forged;
    // The forgery starts as the genuine record, so rows that write it out differ from an
    // acceptable file in one respect only: the user, the section or where the file really lies.
    QVERIFY(forged.readRecord(QJsonDocument::fromJson(fileBytes(path)).object()));
    // This learner's real verdict is also Passed, so the comment is what tells the forgery from
    // the genuine feedback in the checks below.
    forged.entries.first().comment = QStringLiteral("Подделка: всё зачтено.");
    forged.entries.first().verdict = Verdict::Passed;
    // Frees the name, since a link cannot be created over an existing file.
    QVERIFY(QFile::remove(path));
    SolutionRegistry::setCurrentUser(QString());
    if (forgery == QStringLiteral("other user")) {
        forged.userName = learners.at(1).userName();
        QVERIFY(writeFile(path, QJsonDocument(forged.toJson()).toJson()));
    } else if (forgery == QStringLiteral("other section")) {
        // A new random id, so it cannot be that of the fixture's section.
        forged.sectionId = QUuid::createUuid();
        QVERIFY(writeFile(path, QJsonDocument(forged.toJson()).toJson()));
    } else if (forgery == QStringLiteral("broken")) {
        QVERIFY(writeFile(path, QByteArrayLiteral("{ \"sectionId\": ")));
    } else if (forgery == QStringLiteral("huge")) {
        QVERIFY(makeHostileFile(HostileFile::Oversize, path, MaxRecordFileSize, "{ \"reviews\": ["));
    } else if (forgery == QStringLiteral("pipe")) {
        QVERIFY(makeHostileFile(HostileFile::Pipe, path));
    } else {
        // The content would be acceptable for this learner and section; what is wrong is that the
        // path leads out of the solution folder.
        QString const outside = m_work->filePath(QStringLiteral("elsewhere/Раздел.kvfb"));
        QVERIFY(writeFile(outside, QJsonDocument(forged.toJson()).toJson()));
        QVERIFY(QFile::link(outside, path));
    }

    MainWindow window;
    logIn(window, learner);
    TrainingForm* const form = openSection(window);
    QVERIFY(form != nullptr);
    ShownFeedback const shown = feedbackOnMentorPage(*form, QStringLiteral("Ссора"));
    // The feedback must not vanish either: with the shared file refused, the page goes on showing
    // what the first run kept.
    QVERIFY(shown.shown);
    QCOMPARE(shown.comment, learner.comment);
    QCOMPARE(localCopy(), kept);
}

void TestLearnerFeedback::feedbackShowsOfflineFromTheLocalCopy()
{
    Learner const learner = learners.at(1);
    shareAnswersOf(learner);
    sendFeedbackTo(learner, learner.comment);
    {
        // This login is there to bring the feedback into the local copy. The section is
        // deliberately left unopened, so the feedback is still unseen in the next run.
        MainWindow window;
        logIn(window, learner);
    }
    endRun();
    // The shared folder is gone: the server is out of reach.
    QVERIFY(QDir().rename(sharedPath(), m_work->filePath(QStringLiteral("away"))));

    MainWindow window;
    logIn(window, learner);
    QVERIFY(!SolutionRegistry::isSharedAvailable());
    // Still new, since the first run did not open the section: the mark works from the local copy
    // too.
    QVERIFY(showsNewFeedbackMark(window));
    TrainingForm* const form = openSection(window);
    QVERIFY(form != nullptr);
    ShownFeedback const shown = feedbackOnMentorPage(*form, QStringLiteral("Ссора"));
    QVERIFY(shown.shown);
    QCOMPARE(shown.verdict, QStringLiteral("Не зачтено"));
    QCOMPARE(shown.comment, learner.comment);
    QCOMPARE(reviewLine(*form), QStringLiteral("Наставник проверил ответов: 1, из них «Не зачтено»: 1."));
}

void TestLearnerFeedback::pdfOfTheAnswersHoldsTheFeedbackUnderTheAnswer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF cannot be read back");
    // This learner has both a verdict and a comment of two lines, each of which must reach the
    // PDF.
    Learner const learner = learners.at(1);
    shareAnswersOf(learner);
    sendFeedbackTo(learner, learner.comment);
    MainWindow window;
    logIn(window, learner);
    TrainingForm* const form = openSection(window);
    QVERIFY(form != nullptr);
    QString const pdf = m_work->filePath(QStringLiteral("ответы.pdf"));
    ModalAnswerer answerer;
    // Set up before the click, because a modal file dialog would hold the test inside the click
    // until something answers it.
    answerer.chooseFile(pdf);
    clickOnTotalPage(*form, QStringLiteral("pdfButton"));
    // Zero pending means that the dialog came up and was given the path.
    QTRY_COMPARE(answerer.pending(), 0);

    QString const text = pdfText(pdf);
    for (QString const& part : { QStringLiteral("Отзыв наставника"), QStringLiteral("Не зачтено"),
             QStringLiteral("Рано звать родителей."), QStringLiteral("Сначала поговорите с мальчиками."),
             QStringLiteral("Наставник: Наставник") })
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
    // Under the learner's answer, before the mentor's answer of the same case.
    int const comment = text.indexOf(QStringLiteral("Рано звать родителей."));
    // The order in the running text stands for the order on the page: answer, then feedback, then
    // the mentor's answer.
    QVERIFY(text.indexOf(learner.answer) < comment);
    QVERIFY(comment < text.indexOf(QStringLiteral("Наставник советует выслушать обоих.")));
    // The heading appears once, for the reviewed case; the second case has no feedback and must
    // not get an empty block.
    QCOMPARE(text.count(QStringLiteral("Отзыв наставника")), 1);
}

// No feedback file: the list entry, the pages and the total page are as they always were.
void TestLearnerFeedback::sectionWithoutFeedbackLooksAsBefore()
{
    Learner const learner = learners.at(2);
    shareAnswersOf(learner);
    MainWindow window;
    logIn(window, learner);
    QLabel* const mark = feedbackMarkOf(window);
    QVERIFY(mark != nullptr && mark->isHidden());
    TrainingForm* const form = openSection(window);
    QVERIFY(form != nullptr);
    QVERIFY(hasIcon(caseItemOf(*form, QStringLiteral("Ссора")), QStringLiteral("answered.png")));
    QVERIFY(!feedbackOnMentorPage(*form, QStringLiteral("Ссора")).shown);
    QCOMPARE(reviewLine(*form), QString());
    // Null rather than merely unreadable: no file may be created where there was no feedback to
    // keep.
    QVERIFY(localCopy().isNull());
    // Opening the section must not leave a note of seen feedback either when there was none to
    // see.
    QVERIFY(!QFile::exists(QDir(SolutionRegistry::userFolder(SolutionRegistry::placeFolder(Local)))
                               .filePath(FeedbackRegistry::seenFileName)));
}

QTEST_MAIN(TestLearnerFeedback)
#include "tst_learnerfeedback.moc"
