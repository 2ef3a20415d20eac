/*
 * Drives the question page as a learner would and checks what it shows, what it signals and what
 * is written to the solution. Each test gets a fresh learner with a section, adds a case to it,
 * opens the page with setCase and then looks at the page's child widgets. Tests of saving pass the
 * page and a solution to SectionAnswers and compare the recorded version, the document on disk and
 * the page's modified state. The settings and the solution registry are global, so cleanup resets
 * them between rows.
 */
#include "questionpage.h"

#include "fixtures.h"
#include "htmlfile.h"
#include "sectionanswers.h"
#include "settings.h"
#include "sharedqueue.h"
#include "solution.h"
#include "solutionregistry.h"
#include "typetext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextEdit>
#include <memory>

// The signals carry this pointer, and the tests take it back out of the spies' QVariants; for a
// pointer to a class that is not a QObject that needs this declaration.
Q_DECLARE_METATYPE(QListWidgetItem*)

namespace {

QString const questionText = QStringLiteral("Как вы поступите на месте учителя?");

// The page's widgets, looked up by object name. The pointers belong to the page, so they outlive a
// temporary PageWidgets but not the page; a name that is not found leaves a null pointer.
struct PageWidgets {
    explicit PageWidgets(QuestionPage& page)
        : title(page.findChild<QLabel*>(QStringLiteral("titleLabel")))
        , question(page.findChild<QTextBrowser*>(QStringLiteral("questionBrowser")))
        , answer(page.findChild<QTextEdit*>(QStringLiteral("answerEdit")))
        , enter(page.findChild<QPushButton*>(QStringLiteral("enterButton")))
        , toMentor(page.findChild<QPushButton*>(QStringLiteral("toMentorAnswerButton")))
        , lostAnswer(page.findChild<QLabel*>(QStringLiteral("lostAnswerLabel")))
    {
    }

    // Whether the line that asks for a lost answer again is on the page.
    bool asksForLostAnswer() const
    {
        // isHidden is asked rather than isVisible because several tests never show the page, and a
        // child of a window that is not shown is never visible.
        return lostAnswer != nullptr && !lostAnswer->isHidden()
            && lostAnswer->text()
            == QStringLiteral("Текст введённого ответа не найден. Введите ответ ещё раз.");
    }

    QLabel* title;
    QTextBrowser* question;
    QTextEdit* answer;
    QPushButton* enter;
    QPushButton* toMentor;
    QLabel* lostAnswer;
};

// The markup is plain ASCII, which windows-1251 encodes the same way, so only the text differs
// from UTF-8. Read as UTF-8, the Cyrillic letters would come out wrong, so the page has to follow
// the declared charset.
QByteArray windows1251Document(QString const& text)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
           "<body><p>"
        + QTextCodec::codecForName("windows-1251")->fromUnicode(text) + "</p></body></html>";
}

// The page's answer written into `solution` by the section's answers, as a store writes it.
bool writeAnswer(QuestionPage& page, Solution& solution)
{
    // The written bytes are dropped here; a test that needs them calls SectionAnswers itself.
    QByteArray document;
    return SectionAnswers::writeAnswer(page, solution, document).ok();
}

} // namespace

class TestQuestionPage : public QObject {
    Q_OBJECT

private slots:
    // Registered once before the tests, so that QSignalSpy can record the item pointer as a signal
    // argument.
    void initTestCase() { qRegisterMetaType<QListWidgetItem*>(); }
    void init();
    void cleanup();

    void showsQuestionUnanswered_data();
    void showsQuestionUnanswered();
    void refusesCaseWithoutQuestion_data();
    void refusesCaseWithoutQuestion();
    void showsQuestionPicture();
    void takesQuestionPictureOnlyFromSectionFolder_data();
    void takesQuestionPictureOnlyFromSectionFolder();
    void opensInStateOfStoredAnswer_data();
    void opensInStateOfStoredAnswer();
    void enterButtonFollowsEditorContent();
    void enteringMakesAnswerFinalAndSignals();
    void toMentorAnswerButtonSignals();
    void openingFocusesEditorOnlyWhileEditable();
    void tabLeavesTheAnswerForTheEnterButton();
    void writeAnswerRaisesVersionUntilFinal();
    void writeAnswerFailureChangesNothing_data();
    void writeAnswerFailureChangesNothing();
    void interimWriteStaysBelowTheFinalVersion_data();
    void interimWriteStaysBelowTheFinalVersion();
    void lostAnswerIsEnteredAgainAsFinal();
    void finalAnswerLostInOnePlaceIsRestoredFromTheOther_data();
    void finalAnswerLostInOnePlaceIsRestoredFromTheOther();

private:
    // Adds a case and stores an answer to it in the local solution. An empty document leaves the
    // record with its version but no text behind it, which is how the tests make a lost answer.
    Case addAnsweredCase(int version, QByteArray const& document);

    std::unique_ptr<LearnerWithSection> m_learner;
};

void TestQuestionPage::init()
{
    SolutionRegistry::resetForTests();
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Первый"));
}

// Called after each data row, passed or failed. The settings are replaced because a test may have
// pointed solutionsPath into the learner's work folder.
void TestQuestionPage::cleanup()
{
    m_learner.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

Case TestQuestionPage::addAnsweredCase(int version, QByteArray const& document)
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    // Only a warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns a Case.
    if (!storeLocalAnswer(m_learner->fixture.section, c, document, version))
        qWarning("the answer could not be stored");
    return c;
}

void TestQuestionPage::showsQuestionUnanswered_data()
{
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("UTF-8 without declaration") << htmlDocument(questionText);
    QTest::newRow("windows-1251 with a charset declaration") << windows1251Document(questionText);
}

void TestQuestionPage::showsQuestionUnanswered()
{
    QFETCH(QByteArray, document);
    // The mentor's answer is given as a different text, so finding questionText on the page shows
    // that the question document was read.
    Case const c = m_learner->fixture.addCase(
        QStringLiteral("Первый урок"), document, htmlDocument(QStringLiteral("Ответ")));

    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    PageWidgets const ui(page);
    QCOMPARE(ui.title->text(), QStringLiteral("Кейс \"Первый урок\""));
    QVERIFY(ui.question->toPlainText().contains(questionText));
    QVERIFY(ui.answer->toPlainText().isEmpty());
    QVERIFY(!ui.answer->isReadOnly());
    QVERIFY(!ui.enter->isHidden());
    // With nothing typed the button is on the page but disabled; it is hidden only once the answer
    // is final.
    QVERIFY(!ui.enter->isEnabled());
    QVERIFY(ui.toMentor->isHidden());
    QVERIFY(!page.isAnswered());
    QVERIFY(!page.isModified());
}

void TestQuestionPage::refusesCaseWithoutQuestion_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("unixFile");

    // A null array and an empty one are kept as separate rows: the first means there is no
    // document, the second a document of zero length.
    QTest::newRow("missing question document") << QByteArray() << QString() << false;
    QTest::newRow("empty question document") << QByteArray("") << QString() << false;
    QTest::newRow("plain text without markup") << QByteArray("Просто текст") << QString() << false;
    // Reading this device never reaches an end, so the page must refuse it by what kind of file it
    // is, before trying to read it whole.
    QTest::newRow("a device named as the question") << QByteArray() << QStringLiteral("/dev/zero") << true;
}

void TestQuestionPage::refusesCaseWithoutQuestion()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, fileName);
    QFETCH(bool, unixFile);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    Case c
        = m_learner->fixture.addCase(QStringLiteral("Урок"), document, htmlDocument(QStringLiteral("Ответ")));
    // The fixture names the question file itself; only the device row replaces that name.
    if (!fileName.isEmpty())
        c.questionFileName = fileName;

    QuestionPage page;
    QVERIFY(!page.setCase(m_learner->fixture.section, c));
    PageWidgets const ui(page);
    // A refused case leaves the bare heading, without the quoted case name that an accepted one
    // adds, and no part of the document in the browser.
    QCOMPARE(ui.title->text(), QStringLiteral("Кейс"));
    QVERIFY(ui.question->document()->isEmpty());
}

void TestQuestionPage::showsQuestionPicture()
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_learner->fixture.filePath(QStringLiteral("class.png"))));
    Case c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    c.questionImage.fileName = QStringLiteral("class.png");
    // Twice the size of the saved 60 by 40 picture, so the 120 by 80 found below can only come
    // from scaling to the size the case asks for.
    c.questionImage.width = 120;
    c.questionImage.height = 80;

    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QTextDocument* const document = PageWidgets(page).question->document();
    // The scaled picture is held as a resource under the name used in the markup, so the src
    // attribute keeps the plain file name.
    QImage const shown
        = document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("class.png"))).value<QImage>();
    QCOMPARE(shown.size(), QSize(120, 80));
    QVERIFY(document->toHtml().contains(QStringLiteral("src=\"class.png\"")));
}

void TestQuestionPage::takesQuestionPictureOnlyFromSectionFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("unixFile");
    QTest::addColumn<bool>("shown");

    QTest::newRow("a picture in the section folder is shown") << QStringLiteral("class.png") << false << true;
    QTest::newRow("a picture named above the section folder is not")
        << QStringLiteral("../../secret.png") << false << false;
    // The @ is replaced by the learner's work folder inside the test. The folder is not known
    // here, since Qt Test builds the rows before init has made the learner.
    QTest::newRow("a picture by an absolute path is not") << QStringLiteral("@/secret.png") << false << false;
    QTest::newRow("a picture behind a link leading out is not") << QStringLiteral("out.png") << true << false;
    QTest::newRow("a named pipe as the picture is not read") << QStringLiteral("pipe.png") << true << false;
    QTest::newRow("the endless device behind a link is not read")
        << QStringLiteral("zero.png") << true << false;
}

void TestQuestionPage::takesQuestionPictureOnlyFromSectionFolder()
{
    QFETCH(QString, fileName);
    QFETCH(bool, unixFile);
    QFETCH(bool, shown);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    fileName.replace(QLatin1Char('@'), m_learner->work.path());
    // The two pictures differ in size, 60 by 40 against 50 by 50, so the size of the loaded
    // resource tells which file was read, if any.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_learner->fixture.filePath(QStringLiteral("class.png"))));
    QImage secret(50, 50, QImage::Format_RGB32);
    secret.fill(Qt::red);
    QVERIFY(secret.save(m_learner->work.filePath(QStringLiteral("secret.png"))));
#ifndef Q_OS_WIN
    // The rows that use these skip where the file system has no links or pipes.
    QVERIFY(QFile::link(m_learner->work.filePath(QStringLiteral("secret.png")),
        m_learner->fixture.filePath(QStringLiteral("out.png"))));
    // Opening a pipe that has no writer blocks, so a page that tried to read it would hang the
    // test instead of failing it.
    QVERIFY(makePipe(m_learner->fixture.filePath(QStringLiteral("pipe.png"))));
    QVERIFY(
        QFile::link(QStringLiteral("/dev/zero"), m_learner->fixture.filePath(QStringLiteral("zero.png"))));
#endif
    Case c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    // No width or height is set, and the row with a permitted picture expects it in its own size.
    c.questionImage.fileName = fileName;

    QuestionPage page;
    // The case opens in every row: a picture that is turned down does not take the question away
    // with it.
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QImage const resource = PageWidgets(page)
                                .question->document()
                                ->resource(QTextDocument::ImageResource, QUrl(fileName, QUrl::TolerantMode))
                                .value<QImage>();
    // An unloaded picture gives a null image of size 0 by 0, which matches neither file. The
    // second check holds for all rows, so the outside picture must not appear even where the first
    // would pass.
    QCOMPARE(resource.size() == picture.size(), shown);
    QVERIFY(resource.size() != secret.size());
}

void TestQuestionPage::opensInStateOfStoredAnswer_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("asksAgain");

    // The rows pair a version with a document. Only a final version with a readable document locks
    // the page; a final version without one asks for the text again, while an interim one without
    // a document is treated as if nothing had been answered.
    QByteArray const answer = htmlDocument(QStringLiteral("Мой ответ"));
    QTest::newRow("a stored interim answer opens editable with its text")
        << 3 << answer << true << false << false;
    QTest::newRow("a stored final answer opens read-only") << FinalVersion << answer << true << true << false;
    QTest::newRow("a final answer without its document opens editable and asks for it again")
        << FinalVersion << QByteArray() << false << false << true;
    // The bytes contain the very words the test looks for, so not finding them in the editor shows
    // that a document without markup is rejected, not loaded as text.
    QTest::newRow("a final answer whose document is plain text opens editable and asks for it again")
        << FinalVersion << QByteArray("Мой ответ") << false << false << true;
    QTest::newRow("an interim answer without its document opens as no answer")
        << 3 << QByteArray() << false << false << false;
}

void TestQuestionPage::opensInStateOfStoredAnswer()
{
    QFETCH(int, version);
    QFETCH(QByteArray, document);
    QFETCH(bool, shown);
    QFETCH(bool, answered);
    QFETCH(bool, asksAgain);
    Case const c = addAnsweredCase(version, document);

    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    PageWidgets const ui(page);
    QCOMPARE(ui.asksForLostAnswer(), asksAgain);
    QCOMPARE(ui.answer->toPlainText().contains(QStringLiteral("Мой ответ")), shown);
    QCOMPARE(page.isAnswered(), answered);
    QCOMPARE(ui.answer->isReadOnly(), answered);
    QCOMPARE(ui.enter->isHidden(), answered);
    // Whether the button is enabled follows the text in the editor and not the answer's state: for
    // a final answer it is enabled and yet hidden.
    QCOMPARE(ui.enter->isEnabled(), shown);
    QCOMPARE(ui.toMentor->isHidden(), !answered);
    // Filling the editor from the stored answer must not count as an edit by the learner.
    QVERIFY(!page.isModified());
}

void TestQuestionPage::enterButtonFollowsEditorContent()
{
    Case const c = addAnsweredCase(1, htmlDocument(QStringLiteral("Черновик")));
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    PageWidgets const ui(page);
    QVERIFY(ui.enter->isEnabled());

    ui.answer->selectAll();
    QTest::keyClick(ui.answer, Qt::Key_Delete);
    QVERIFY(!ui.enter->isEnabled());
    // A single space is enough to enable the button again: the check is for an empty editor, and
    // the text is not trimmed.
    QTest::keyClick(ui.answer, Qt::Key_Space);
    QVERIFY(ui.enter->isEnabled());
    QVERIFY(page.isModified());
}

void TestQuestionPage::enteringMakesAnswerFinalAndSignals()
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QListWidgetItem item(QStringLiteral("1. Кейс"));
    // The page hands this item back in its signals, which is how a receiver can tell which list
    // entry was answered.
    page.setItem(&item);
    page.show();
    PageWidgets const ui(page);
    QTest::keyClicks(ui.answer, QStringLiteral("Answer"));
    QSignalSpy entered(&page, SIGNAL(enteredAnswer(QListWidgetItem*)));
    QSignalSpy toMentor(&page, SIGNAL(requestedMentorAnswer(QListWidgetItem*)));

    QTest::mouseClick(ui.enter, Qt::LeftButton);

    QCOMPARE(entered.size(), 1);
    QCOMPARE(entered.first().first().value<QListWidgetItem*>(), &item);
    // Entering the answer does not ask for the mentor's answer as well; that takes a click on the
    // button that appears now.
    QVERIFY(toMentor.isEmpty());
    QVERIFY(page.isAnswered());
    QVERIFY(ui.answer->isReadOnly());
    QVERIFY(ui.enter->isHidden());
    QVERIFY(!ui.toMentor->isHidden());
}

void TestQuestionPage::toMentorAnswerButtonSignals()
{
    Case const c = addAnsweredCase(FinalVersion, htmlDocument(QStringLiteral("Мой ответ")));
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QListWidgetItem item(QStringLiteral("1. Кейс"));
    page.setItem(&item);
    page.show();
    QSignalSpy entered(&page, SIGNAL(enteredAnswer(QListWidgetItem*)));
    QSignalSpy toMentor(&page, SIGNAL(requestedMentorAnswer(QListWidgetItem*)));

    QTest::mouseClick(PageWidgets(page).toMentor, Qt::LeftButton);

    QCOMPARE(toMentor.size(), 1);
    QCOMPARE(toMentor.first().first().value<QListWidgetItem*>(), &item);
    // Asking for the mentor's answer must not report the answer as entered a second time.
    QVERIFY(entered.isEmpty());
}

void TestQuestionPage::openingFocusesEditorOnlyWhileEditable()
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    page.show();
    QApplication::setActiveWindow(&page);
    // Qt gives keyboard focus only within the active window; without this wait focusWidget could
    // still be null.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    PageWidgets const ui(page);

    // Focus is put elsewhere first, so that finding it in the editor is the work of onPageOpened.
    ui.question->setFocus();
    page.onPageOpened();
    QCOMPARE(QApplication::focusWidget(), ui.answer);

    // Once the answer is locked there is nothing to type, and opening the page leaves the focus
    // where it was.
    page.lockAnswer();
    ui.question->setFocus();
    page.onPageOpened();
    QCOMPARE(QApplication::focusWidget(), ui.question);
}

// A tab typed into the answer would be saved with it; the answer is one field of a form.
void TestQuestionPage::tabLeavesTheAnswerForTheEnterButton()
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    PageWidgets const ui(page);
    page.onPageOpened();
    // Typed into whatever has the focus, so the test also fails if opening the page did not put
    // the cursor in the answer.
    typeText(QApplication::focusWidget(), QStringLiteral("Ответ"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), ui.enter);
    // The text is compared whole, so a tab character left in it would show.
    QCOMPARE(ui.answer->toPlainText(), QStringLiteral("Ответ"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), ui.answer);
}

// Follows one answer through its versions: the first write gives 1, the next gives 2, and after
// the learner enters it the write records it as final instead of counting on to 3.
void TestQuestionPage::writeAnswerRaisesVersionUntilFinal()
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    page.show();
    PageWidgets const ui(page);
    QTest::keyClicks(ui.answer, QStringLiteral("First draft"));
    Solution solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_learner->fixture.section);
    QVERIFY(solution.isValid());
    QString const document = solution.dir().absoluteFilePath(c.answerFileName);

    QByteArray written;
    // Called directly, not through the helper above, because the bytes handed back are compared
    // with the file below.
    QVERIFY(SectionAnswers::writeAnswer(page, solution, written));
    QCOMPARE(solution.answer(c).version, 1);
    QVERIFY(!page.isModified());
    QVERIFY(readHTML(document).contains(QStringLiteral("First draft")));
    // What the shared store takes is what lies in the local folder.
    QCOMPARE(written, fileBytes(document));

    // Nothing was typed since the last write, yet the version still goes up. The record is
    // replaced and not added to, so the solution keeps one answer for the case.
    QVERIFY(writeAnswer(page, solution));
    QCOMPARE(solution.answer(c).version, 2);
    QCOMPARE(solution.answers.size(), 1);

    QTest::mouseClick(ui.enter, Qt::LeftButton);
    QVERIFY(writeAnswer(page, solution));
    QVERIFY(solution.answer(c).isFinal());
    QCOMPARE(solution.answer(c).fileName, c.answerFileName);
}

// Three ways to make the document impossible to write: its name is taken by a folder, its name
// points outside the solution folder, or the solution has no folder at all.
void TestQuestionPage::writeAnswerFailureChangesNothing_data()
{
    QTest::addColumn<QString>("answerFileName");
    QTest::addColumn<bool>("blockWithFolder");
    QTest::addColumn<bool>("withoutFolder");

    QTest::newRow("a folder where the answer document goes") << QString() << true << false;
    QTest::newRow("an answer name that leads out of the solution folder")
        << QStringLiteral("../escaped.html") << false << false;
    QTest::newRow("a solution without a folder") << QString() << false << true;
}

void TestQuestionPage::writeAnswerFailureChangesNothing()
{
    QFETCH(QString, answerFileName);
    QFETCH(bool, blockWithFolder);
    QFETCH(bool, withoutFolder);
    Case c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    if (!answerFileName.isEmpty())
        c.answerFileName = answerFileName;
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    page.show();
    QTest::keyClicks(PageWidgets(page).answer, QStringLiteral("Draft"));
    Solution solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_learner->fixture.section);
    QVERIFY(solution.isValid());
    if (blockWithFolder)
        QVERIFY(solution.dir().mkdir(c.answerFileName));
    if (withoutFolder)
        solution.dirPath.clear();
    // Taken after the obstacles are in place, so the comparison sees only what the write itself
    // changes.
    Solution const before = solution;

    QVERIFY(!writeAnswer(page, solution));
    QVERIFY(solution.isEqual(before));
    QCOMPARE(solution.answers.size(), before.answers.size());
    // The page still counts as modified, so text that was not stored is not mistaken for saved.
    QVERIFY(page.isModified());
    QVERIFY(!QFileInfo::exists(QDir(solution.dirPath).absoluteFilePath(QStringLiteral("../escaped.html"))));
    // With an empty folder path a relative name resolves against the current directory, so the
    // work folder is checked for a stray document as well.
    QVERIFY(!QFileInfo::exists(m_learner->work.filePath(c.answerFileName)));
}

void TestQuestionPage::interimWriteStaysBelowTheFinalVersion_data()
{
    QTest::addColumn<int>("heldVersion");
    QTest::addColumn<QByteArray>("heldDocument");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("version");

    QByteArray const draft = htmlDocument(QStringLiteral("Черновик"));
    // Adding one to this version would give FinalVersion and turn a draft into an entered answer,
    // so the number is held where it is.
    QTest::newRow("a draft one below final stays one below final")
        << FinalVersion - 1 << draft << true << FinalVersion - 1;
    QTest::newRow("a draft stored above final drops below final")
        << FinalVersion + 1 << draft << true << FinalVersion - 1;
    // The learner has not entered the answer again yet; a draft written here would replace the
    // final record with an interim one.
    QTest::newRow("a final answer whose text is lost is not overwritten by a draft")
        << FinalVersion << QByteArray() << false << FinalVersion;
}

void TestQuestionPage::interimWriteStaysBelowTheFinalVersion()
{
    QFETCH(int, heldVersion);
    QFETCH(QByteArray, heldDocument);
    QFETCH(bool, written);
    QFETCH(int, version);
    Case const c = addAnsweredCase(heldVersion, heldDocument);
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    page.show();
    // Holds for the row above FinalVersion too: final means that exact number, not that number or
    // more.
    QVERIFY(!page.isAnswered());
    QTest::keyClicks(PageWidgets(page).answer, QStringLiteral(" typed"));
    Solution solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_learner->fixture.section);
    QString const document = solution.dir().absoluteFilePath(c.answerFileName);

    QCOMPARE(writeAnswer(page, solution), written);

    QCOMPARE(solution.answer(c).version, version);
    // A refused write leaves the text marked as unsaved, an accepted one clears the mark.
    QCOMPARE(page.isModified(), !written);
    QCOMPARE(readHTML(document).contains(QStringLiteral("typed")), written);
    // The refused draft must not create the missing document either, or the lost answer would seem
    // to have been found.
    if (!written)
        QVERIFY(!QFileInfo::exists(document));
}

// The counterpart of the refused draft: once the learner presses the button, the new text may be
// written over the final record, and the version stays at FinalVersion.
void TestQuestionPage::lostAnswerIsEnteredAgainAsFinal()
{
    Case const c = addAnsweredCase(FinalVersion, QByteArray());
    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    page.show();
    PageWidgets const ui(page);
    QVERIFY(ui.asksForLostAnswer());
    QVERIFY(!ui.enter->isEnabled());
    QTest::keyClicks(ui.answer, QStringLiteral("Again"));
    QSignalSpy entered(&page, SIGNAL(enteredAnswer(QListWidgetItem*)));

    QTest::mouseClick(ui.enter, Qt::LeftButton);

    QCOMPARE(entered.size(), 1);
    // The request goes away as soon as the answer is entered, before anything is written.
    QVERIFY(!ui.asksForLostAnswer());
    QVERIFY(ui.answer->isReadOnly());
    Solution solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_learner->fixture.section);
    QVERIFY(writeAnswer(page, solution));
    QCOMPARE(solution.answer(c).version, FinalVersion);
    QVERIFY(readHTML(solution.dir().absoluteFilePath(c.answerFileName)).contains(QStringLiteral("Again")));
}

void TestQuestionPage::finalAnswerLostInOnePlaceIsRestoredFromTheOther_data()
{
    QTest::addColumn<bool>("lostLocally");
    QTest::addColumn<bool>("lostInShared");
    QTest::newRow("lost locally, kept in the shared folder") << true << false;
    QTest::newRow("lost in the shared folder, kept locally") << false << true;
    QTest::newRow("lost in both places: the page asks for it again") << true << true;
}

// After the login, so that the sync has not already restored it.
void TestQuestionPage::finalAnswerLostInOnePlaceIsRestoredFromTheOther()
{
    QFETCH(bool, lostLocally);
    QFETCH(bool, lostInShared);
    // The shared folder has to exist before the settings point to it, as the test needs the shared
    // place to be available.
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    settings().solutionsPath = m_learner->work.filePath(QStringLiteral("shared"));
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    QByteArray const entered = htmlDocument(QStringLiteral("Мой ответ"));
    QVERIFY(storeLocalAnswer(m_learner->fixture.section, c, entered, FinalVersion));
    QVERIFY(storeSharedAnswer(m_learner->fixture.section, c, entered, FinalVersion));
    // Both copies are loaded while they are still whole. The documents are removed afterwards, so
    // it falls to opening the page to notice the loss and restore the text.
    QVERIFY(loadBothPlaces());
    QVERIFY(SolutionRegistry::isSharedAvailable());
    // Looks up the document's path anew at each call, the local one through the registry and the
    // shared one from the solution on disk.
    auto documentIn = [&](bool local) {
        Solution const solution = local
            ? SolutionRegistry::solutionFor(SolutionRegistry::Local, m_learner->fixture.section)
            : sharedSolutionOnDisk(m_learner->fixture.section);
        return solution.dir().absoluteFilePath(c.answerFileName);
    };
    if (lostLocally)
        QVERIFY(QFile::remove(documentIn(true)));
    if (lostInShared)
        QVERIFY(QFile::remove(documentIn(false)));
    bool const lostInBoth = lostLocally && lostInShared;

    QuestionPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    // Work on the shared folder goes through a queue, so the checks wait up to five seconds for it
    // to finish; without that the copy might not be there yet.
    QVERIFY(SharedQueue::waitUntilIdle(5000));

    PageWidgets const ui(page);
    QCOMPARE(page.isAnswered(), !lostInBoth);
    QCOMPARE(ui.answer->isReadOnly(), !lostInBoth);
    QCOMPARE(ui.asksForLostAnswer(), lostInBoth);
    QCOMPARE(ui.answer->toPlainText().contains(QStringLiteral("Мой ответ")), !lostInBoth);
    // Both places are checked in every row: the restored copy must equal the entered bytes, and
    // the surviving one must not have changed. If both were lost, no document may be made up in
    // either.
    for (bool const local : { true, false }) {
        QCOMPARE(QFileInfo::exists(documentIn(local)), !lostInBoth);
        if (!lostInBoth)
            QCOMPARE(fileBytes(documentIn(local)), entered);
    }
    // Opened again so that the version comes from what is stored, not from the page. It stays
    // final even when both documents are lost, which is what lets the page go on asking for the
    // answer.
    Solution reread = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_learner->fixture.section);
    QVERIFY(reread.open());
    QCOMPARE(reread.answer(c).version, FinalVersion);
    QCOMPARE(sharedSolutionOnDisk(m_learner->fixture.section).answer(c).version, FinalVersion);
}

QTEST_MAIN(TestQuestionPage)
#include "tst_questionpage.moc"
