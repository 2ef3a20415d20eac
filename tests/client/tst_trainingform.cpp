/*
 * Checks how a TrainingForm turns a section into a list of cases and pages, and how clicks move
 * between them. A test first adds cases and stored answers to the fixture in m_learner, then calls
 * openForm(), since the form reads the section in setSection(). After that it clicks list rows or
 * buttons and compares the selected row and the shown page as plain strings built by the helpers
 * below. Cases that cannot be loaded are left out, reported in one message box and keep the
 * section from being complete. m_answerer has to be ready before the form loads, as a message box
 * would otherwise wait for a user.
 */
#include "trainingform.h"

#include "boundedfile.h"
#include "fixtures.h"
#include "formdriver.h"
#include "modalanswerer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <memory>

namespace {

// The text of the first row, which is in the list whatever cases were loaded.
QString const instruction = QStringLiteral("Инструкция");

// Includes the instruction row and, for a complete section, the row of the total, so comparing the
// result also checks that no other rows exist.
QStringList itemTexts(TrainingForm& form)
{
    QStringList texts;
    for (int row = 0; row < caseListOf(form)->count(); ++row)
        texts.append(caseListOf(form)->item(row)->text());
    return texts;
}

// Gives null when no row has exactly this text, and the first one if several do.
QListWidgetItem* itemWithText(TrainingForm& form, QString const& text)
{
    QList<QListWidgetItem*> const found = caseListOf(form)->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

QString currentItemText(TrainingForm& form)
{
    QListWidgetItem* const item = caseListOf(form)->currentItem();
    return item == nullptr ? QString() : item->text();
}

// The kind of the page shown and its heading, as "QuestionPage: Кейс "A"".
QString shownPage(TrainingForm& form)
{
    // The instruction page and TotalPage have no titleLabel, so they are given by their object
    // name alone.
    QWidget* const page = shownPageOf(form);
    auto* title = page->findChild<QLabel*>(QStringLiteral("titleLabel"));
    return title == nullptr ? page->objectName() : page->objectName() + QStringLiteral(": ") + title->text();
}

// Must match the form that shownPage() builds, page name and heading together.
QString questionOf(QString const& name)
{
    return QStringLiteral("QuestionPage: Кейс \"%1\"").arg(name);
}

// A mentor answer page differs from the question page of the same case in its object name and in
// the end of its heading.
QString mentorAnswerOf(QString const& name)
{
    return QStringLiteral("MentorAnswerPage: Кейс \"%1\". Ответ наставника").arg(name);
}

// Rows are found by their text at the time of the click, so the tests do not depend on row
// positions.
void clickItem(TrainingForm& form, QString const& text)
{
    clickListItem(form, itemWithText(form, text), text);
}

// `number` counts the loaded cases, not the position in the section: if B of A, B and C fails, C
// is number 2. The name is filled in last, so a percent sign in it cannot be taken for a
// placeholder.
QString caseItem(int number, QString const& name)
{
    return QStringLiteral("%1. Кейс \"%2\"").arg(number).arg(name);
}

} // namespace

// init() makes a section without cases; each test adds the ones it needs before the form is
// opened.
class TestTrainingForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsEveryCaseNumberedWithQuestionIcons();
    void listTakesAQuarterOfTheWidth();
    void leavesOutCasesThatFailToLoad_data();
    void leavesOutCasesThatFailToLoad();
    void leavesOutCasesWhoseDocumentsCannotBeReadSafely_data();
    void leavesOutCasesWhoseDocumentsCannotBeReadSafely();
    void sectionWithFailedCaseNeverCompletes();
    void refusesSectionWithoutLoadableCase_data();
    void refusesSectionWithoutLoadableCase();
    void marksCasesWithReadableFinalAnswerAnswered();
    void completeSectionOpensOnTotalPage();

    void startButtonShowsFirstQuestion();
    void selectingItemsShowsTheirPages();
    void enteringAnswerShowsMentorAnswer();
    void answeredCaseLeadsToMentorAnswerAndBack();
    void nextOnMentorAnswerGoesOn_data();
    void nextOnMentorAnswerGoesOn();
    void clickingSelectedCaseAgainShowsItsQuestion();

private:
    // The fixture's section in a shown form, or null when it did not load; the first message box
    // is answered with OK and kept.
    std::unique_ptr<TrainingForm> openForm();
    void storeFinal(Case const& c);

    std::unique_ptr<LearnerWithSection> m_learner;
    // Answers the message boxes that the form opens and keeps a record of them for the checks.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestTrainingForm::init()
{
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Основы"));
    m_answerer = std::make_unique<ModalAnswerer>();
}

void TestTrainingForm::cleanup()
{
    m_answerer.reset();
    m_learner.reset();
}

// The answer is queued before the section is loaded, because a message box would block inside
// setSection(). If all cases load, it simply stays unused.
std::unique_ptr<TrainingForm> TestTrainingForm::openForm()
{
    m_answerer->answer(QMessageBox::Ok);
    auto form = std::make_unique<TrainingForm>();
    form->resize(900, 600);
    form->show();
    // The form is destroyed on failure, so a test sees null and stops at its QVERIFY.
    if (!form->setSection(m_learner->fixture.section))
        form.reset();
    return form;
}

// A failing QVERIFY leaves just this helper; the calling test is marked as failed but goes on
// running.
void TestTrainingForm::storeFinal(Case const& c)
{
    QVERIFY(storeLocalAnswer(
        m_learner->fixture.section, c, htmlDocument(QStringLiteral("Мой ответ")), FinalVersion));
}

void TestTrainingForm::loadsEveryCaseNumberedWithQuestionIcons()
{
    m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    m_learner->fixture.addCase(QStringLiteral("C"));
    auto const form = openForm();
    QVERIFY(form);

    QCOMPARE(
        form->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Раздел \"Основы\""));
    QCOMPARE(itemTexts(*form),
        (QStringList { instruction, caseItem(1, QStringLiteral("A")), caseItem(2, QStringLiteral("B")),
            caseItem(3, QStringLiteral("C")) }));
    // Row 0 is the instruction with an icon of its own, so the cases start at row 1.
    QVERIFY(hasIcon(caseListOf(*form)->item(0), QStringLiteral("info.png")));
    for (int row = 1; row <= 3; ++row)
        QVERIFY(hasIcon(caseListOf(*form)->item(row), QStringLiteral("question.png")));
    QCOMPARE(currentItemText(*form), instruction);
    QCOMPARE(shownPage(*form), QStringLiteral("instructionPage"));
    // openForm() had an answer ready, so a needless warning would not block the test but would be
    // recorded here.
    QVERIFY(m_answerer->boxes().isEmpty());
}

void TestTrainingForm::listTakesAQuarterOfTheWidth()
{
    // Longer than the list is wide, so a list that grew with its contents would miss the expected
    // width.
    m_learner->fixture.addCase(QStringLiteral("Кейс с длинным названием, которое не помещается в список"));
    auto const form = openForm();
    QVERIFY(form);
    auto* splitter = form->findChild<QSplitter*>(QStringLiteral("splitter"));
    int const listWidth = form->findChild<QWidget*>(QStringLiteral("verticalLayoutWidget"))->width();
    // The handle takes part of the width and the division rounds down, hence the tolerance. With a
    // splitter 880 wide, for example, the list should be about 220.
    QVERIFY2(qAbs(listWidth - splitter->width() / 4) <= splitter->handleWidth() + 1,
        qPrintable(QStringLiteral("%1 of %2").arg(listWidth).arg(splitter->width())));
}

// `noQuestion` and `noAnswer` name the cases that lack that document, `items` is the whole list
// expected, and `failures` is the part of the warning that names what could not be loaded.
void TestTrainingForm::leavesOutCasesThatFailToLoad_data()
{
    QTest::addColumn<QStringList>("noQuestion");
    QTest::addColumn<QStringList>("noAnswer");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("failures");

    // C moves up to number 2, so the list shows no gap where B is missing.
    QTest::newRow("the second of three cases lacks its mentor answer")
        << QStringList() << QStringList { QStringLiteral("B") }
        << QStringList { instruction, caseItem(1, QStringLiteral("A")), caseItem(2, QStringLiteral("C")) }
        << QStringLiteral("B/Ответ");
    // Failures are listed in the order of the cases and separated by a semicolon, each as case
    // name and document.
    QTest::newRow("the first lacks its question, the third its mentor answer")
        << QStringList { QStringLiteral("A") } << QStringList { QStringLiteral("C") }
        << QStringList { instruction, caseItem(1, QStringLiteral("B")) }
        << QStringLiteral("A/Вопрос; C/Ответ");
}

void TestTrainingForm::leavesOutCasesThatFailToLoad()
{
    QFETCH(QStringList, noQuestion);
    QFETCH(QStringList, noAnswer);
    QFETCH(QStringList, items);
    QFETCH(QString, failures);
    // An empty array in place of a document is what makes the case fail; the other documents are
    // ordinary ones.
    for (QString const& name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }) {
        m_learner->fixture.addCase(name,
            noQuestion.contains(name) ? QByteArray() : htmlDocument(QStringLiteral("Вопрос ") + name),
            noAnswer.contains(name) ? QByteArray() : htmlDocument(QStringLiteral("Ответ ") + name));
    }

    auto const form = openForm();
    QVERIFY(form);

    QCOMPARE(itemTexts(*form), items);
    // One box for all failures together, even in the row where two cases fail.
    QCOMPARE(m_answerer->boxes().size(), 1);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Ошибка при загрузке"));
    QCOMPARE(box.text,
        QStringLiteral(
            "Не удалось загрузить некоторые файлы кейсов: %1. Они не будут показаны в списке кейсов.")
            .arg(failures));
    // OK is the sole button and no default button is set, so the box informs and offers no choice.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
}

// `question` tells whether the question or the mentor answer of case B gets `fileName`. `@` in it
// stands for the work folder, and `unixFile` marks the rows that need links, pipes or devices.
void TestTrainingForm::leavesOutCasesWhoseDocumentsCannotBeReadSafely_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("unixFile");

    QTest::newRow("a question named above the section folder")
        << true << QStringLiteral("../../secret.html") << false;
    QTest::newRow("a question by an absolute path") << true << QStringLiteral("@/secret.html") << false;
    QTest::newRow("a question behind a file link leading out") << true << QStringLiteral("out.html") << true;
    QTest::newRow("a question through a folder link leading out")
        << true << QStringLiteral("outdir/secret.html") << true;
    QTest::newRow("a named pipe as the question") << true << QStringLiteral("pipe.html") << true;
    // This device never reports an end of file, so a read without a limit would not finish.
    QTest::newRow("the endless device behind a link as the question")
        << true << QStringLiteral("zero.html") << true;
    QTest::newRow("an oversized question") << true << QStringLiteral("big.html") << false;
    QTest::newRow("3,000 tables nested in each other as the question")
        << true << QStringLiteral("deep.html") << false;
    QTest::newRow("a mentor answer named above the section folder")
        << false << QStringLiteral("../../secret.html") << false;
    QTest::newRow("a named pipe as the mentor answer") << false << QStringLiteral("pipe.html") << true;
}

// Creates all the awkward files for every row and points case B at one of them. A and C stay
// ordinary, which shows that one bad document costs its own case and no other.
void TestTrainingForm::leavesOutCasesWhoseDocumentsCannotBeReadSafely()
{
    QFETCH(bool, question);
    QFETCH(QString, fileName);
    QFETCH(bool, unixFile);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    fileName.replace(QLatin1Char('@'), m_learner->work.path());
    // Each document that has content carries this text, so the search at the end notices any of
    // them that reached a page.
    QString const secret = QStringLiteral("Чужой секрет");
    QVERIFY(writeFile(m_learner->work.filePath(QStringLiteral("secret.html")), htmlDocument(secret)));
    // The target of the folder link below: there the file itself is no link, but a folder on the
    // way to it is.
    QVERIFY(
        writeFile(m_learner->work.filePath(QStringLiteral("elsewhere/secret.html")), htmlDocument(secret)));
#ifndef Q_OS_WIN
    // The rows that use these skip where the file system has no links or pipes.
    QVERIFY(QFile::link(m_learner->work.filePath(QStringLiteral("secret.html")),
        m_learner->fixture.filePath(QStringLiteral("out.html"))));
    QVERIFY(QFile::link(m_learner->work.filePath(QStringLiteral("elsewhere")),
        m_learner->fixture.filePath(QStringLiteral("outdir"))));
    QVERIFY(makePipe(m_learner->fixture.filePath(QStringLiteral("pipe.html"))));
    QVERIFY(
        QFile::link(QStringLiteral("/dev/zero"), m_learner->fixture.filePath(QStringLiteral("zero.html"))));
#endif
    // One byte over the limit, and with a proper document at the start, so the size is the sole
    // reason to refuse it. Being sparse, the file takes up little disk space.
    QVERIFY(writeSparseFile(m_learner->fixture.filePath(QStringLiteral("big.html")), htmlDocument(secret),
        MaxDocumentFileSize + 1));
    // Opening and closing parts are repeated equally often, so the markup is balanced and just its
    // depth of 3,000 tables is unusual. The secret sits in the innermost cell.
    QByteArray const open = "<table><tr><td>";
    QByteArray const close = "</td></tr></table>";
    QVERIFY(writeFile(m_learner->fixture.filePath(QStringLiteral("deep.html")),
        open.repeated(3000) + secret.toUtf8() + close.repeated(3000)));
    for (QString const& name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
        m_learner->fixture.addCase(name);
    // The reference is taken after the last addCase(), since adding a case may move the elements
    // of the list. The conditional below yields one of the two members itself, so the assignment
    // changes the section in place.
    Case& b = m_learner->fixture.section.cases[1];
    (question ? b.questionFileName : b.answerFileName) = fileName;

    // A read that waited on the pipe or laid the deep tables out would keep the form from opening.
    QElapsedTimer timer;
    // Started after the files are written, so that it measures opening the form alone. Ten seconds
    // leave ample room for a slow machine.
    timer.start();
    auto const form = openForm();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QVERIFY(form);

    QCOMPARE(itemTexts(*form),
        (QStringList { instruction, caseItem(1, QStringLiteral("A")), caseItem(2, QStringLiteral("C")) }));
    QCOMPARE(m_answerer->boxes().size(), 1);
    // The warning names the document that was refused, so the reader learns which half of the case
    // is at fault.
    QVERIFY(m_answerer->boxes().first().text.contains(
        question ? QStringLiteral("B/Вопрос") : QStringLiteral("B/Ответ")));
    // Every page shown once, so that each has made its widgets.
    auto* pages = form->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    for (int index = 0; index < pages->count(); ++index)
        pages->setCurrentIndex(index);
    // Covers question and mentor answer browsers alike. The secret must not turn up in either,
    // whichever document was replaced.
    for (QTextBrowser const* browser : form->findChildren<QTextBrowser*>())
        QVERIFY(!browser->toPlainText().contains(secret));
}

// The one case that loads has its final answer, so a form that counted loaded cases alone would
// take the section for complete. The list must have no row for the total, and the form must open
// on the instruction.
void TestTrainingForm::sectionWithFailedCaseNeverCompletes()
{
    // A copy, so it stays valid when the next case is added to the section.
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"), htmlDocument(QStringLiteral("Вопрос")), QByteArray());
    storeFinal(a);

    auto const form = openForm();
    QVERIFY(form);

    QCOMPARE(itemTexts(*form), (QStringList { instruction, caseItem(1, QStringLiteral("A")) }));
    QCOMPARE(shownPage(*form), QStringLiteral("instructionPage"));
}

// `cases` is how many are added. With `valid` they have no readable documents; without it the
// cases are good but the section itself is spoiled.
void TestTrainingForm::refusesSectionWithoutLoadableCase_data()
{
    QTest::addColumn<int>("cases");
    QTest::addColumn<bool>("valid");

    QTest::newRow("no case can be read") << 2 << true;
    QTest::newRow("a section without cases") << 0 << true;
    QTest::newRow("an invalid section") << 1 << false;
}

// setSection() must return false and stay silent: the warning about single cases belongs to a form
// that still has something to show.
void TestTrainingForm::refusesSectionWithoutLoadableCase()
{
    QFETCH(int, cases);
    QFETCH(bool, valid);
    for (int i = 0; i < cases; ++i) {
        if (valid)
            m_learner->fixture.addCase(QStringLiteral("Пустой %1").arg(i), QByteArray(), QByteArray());
        else
            m_learner->fixture.addCase(QStringLiteral("Хороший %1").arg(i));
    }
    // Clearing the name is what makes the section invalid. Its case can be read, so the refusal
    // must come from the section.
    if (!valid)
        m_learner->fixture.section.name.clear();

    // Queued so that an unexpected box is answered and recorded instead of blocking the test.
    m_answerer->answer(QMessageBox::Ok);
    TrainingForm form;
    QVERIFY(!form.setSection(m_learner->fixture.section));
    // Gives the event loop time to bring up a box that was posted for later and not opened inside
    // setSection().
    QTest::qWait(50);
    QVERIFY(m_answerer->boxes().isEmpty());
}

// Three answers that differ in one respect each: A is final and readable, B is final but empty,
// and C has text but is a draft. Just A may count as answered.
void TestTrainingForm::marksCasesWithReadableFinalAnswerAnswered()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    Case const c = m_learner->fixture.addCase(QStringLiteral("C"));
    storeFinal(a);
    QVERIFY(storeLocalAnswer(m_learner->fixture.section, b, QByteArray(), FinalVersion));
    // Version 2 is an earlier stage than FinalVersion, so the case keeps its question icon
    // although there is text.
    QVERIFY(storeLocalAnswer(m_learner->fixture.section, c, htmlDocument(QStringLiteral("Черновик")), 2));

    auto const form = openForm();
    QVERIFY(form);

    QVERIFY(hasIcon(itemWithText(*form, caseItem(1, QStringLiteral("A"))), QStringLiteral("answered.png")));
    QVERIFY(hasIcon(itemWithText(*form, caseItem(2, QStringLiteral("B"))), QStringLiteral("question.png")));
    QVERIFY(hasIcon(itemWithText(*form, caseItem(3, QStringLiteral("C"))), QStringLiteral("question.png")));
    // Two cases are still open, so the form does not go to the total.
    QCOMPARE(shownPage(*form), QStringLiteral("instructionPage"));
}

// With all cases answered, a row for the total follows the last case, and the form opens there
// instead of on the instruction.
void TestTrainingForm::completeSectionOpensOnTotalPage()
{
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")));
    storeFinal(m_learner->fixture.addCase(QStringLiteral("B")));

    auto const form = openForm();
    QVERIFY(form);

    QCOMPARE(itemTexts(*form),
        (QStringList { instruction, caseItem(1, QStringLiteral("A")), caseItem(2, QStringLiteral("B")),
            QStringLiteral("Итоги раздела") }));
    QVERIFY(hasIcon(itemWithText(*form, QStringLiteral("Итоги раздела")), QStringLiteral("total.png")));
    QCOMPARE(currentItemText(*form), QStringLiteral("Итоги раздела"));
    QCOMPARE(shownPage(*form), QStringLiteral("TotalPage"));
}

void TestTrainingForm::startButtonShowsFirstQuestion()
{
    // Has no documents and so is left out. The button must then lead to B, the first case that was
    // loaded and now number 1.
    m_learner->fixture.addCase(QStringLiteral("A"), QByteArray(), QByteArray());
    m_learner->fixture.addCase(QStringLiteral("B"));
    m_learner->fixture.addCase(QStringLiteral("C"));
    auto const form = openForm();
    QVERIFY(form);

    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);

    QCOMPARE(currentItemText(*form), caseItem(1, QStringLiteral("B")));
    QCOMPARE(shownPage(*form), questionOf(QStringLiteral("B")));
}

// Both cases are answered so that the row of the total exists too. The clicks jump back and forth
// through the list rather than down it, and each one asks for a page other than the one shown.
void TestTrainingForm::selectingItemsShowsTheirPages()
{
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")));
    storeFinal(m_learner->fixture.addCase(QStringLiteral("B")));
    auto const form = openForm();
    QVERIFY(form);

    clickItem(*form, caseItem(1, QStringLiteral("A")));
    QCOMPARE(shownPage(*form), questionOf(QStringLiteral("A")));
    clickItem(*form, instruction);
    QCOMPARE(shownPage(*form), QStringLiteral("instructionPage"));
    clickItem(*form, QStringLiteral("Итоги раздела"));
    QCOMPARE(shownPage(*form), QStringLiteral("TotalPage"));
    clickItem(*form, caseItem(2, QStringLiteral("B")));
    QCOMPARE(shownPage(*form), questionOf(QStringLiteral("B")));
}

void TestTrainingForm::enteringAnswerShowsMentorAnswer()
{
    m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    auto const form = openForm();
    QVERIFY(form);
    clickItem(*form, caseItem(2, QStringLiteral("B")));
    // Each question page has its own "answerEdit", so the search starts from the shown page and
    // not from the form.
    QTest::keyClicks(
        shownPageOf(*form)->findChild<QTextEdit*>(QStringLiteral("answerEdit")), QStringLiteral("Mine"));

    clickOnShownPage(*form, QStringLiteral("enterButton"));

    // The page changes but the selected row does not: question and mentor answer of a case share
    // one row in the list.
    QCOMPARE(shownPage(*form), mentorAnswerOf(QStringLiteral("B")));
    QCOMPARE(currentItemText(*form), caseItem(2, QStringLiteral("B")));
}

// Follows the two buttons between the pages of an answered case and checks after each that the row
// of the case is still selected.
void TestTrainingForm::answeredCaseLeadsToMentorAnswerAndBack()
{
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")));
    m_learner->fixture.addCase(QStringLiteral("B"));
    auto const form = openForm();
    QVERIFY(form);
    clickItem(*form, caseItem(1, QStringLiteral("A")));

    clickOnShownPage(*form, QStringLiteral("toMentorAnswerButton"));
    QCOMPARE(shownPage(*form), mentorAnswerOf(QStringLiteral("A")));
    QCOMPARE(currentItemText(*form), caseItem(1, QStringLiteral("A")));

    clickOnShownPage(*form, QStringLiteral("backButton"));
    QCOMPARE(shownPage(*form), questionOf(QStringLiteral("A")));
    QCOMPARE(currentItemText(*form), caseItem(1, QStringLiteral("A")));
}

void TestTrainingForm::nextOnMentorAnswerGoesOn_data()
{
    // A case is "<name>", "<name> final" (its final answer stored) or "<name> without mentor
    // answer" (it fails to load).
    QTest::addColumn<QStringList>("cases");
    // `from` is the row where the test starts, and `item` and `page` are the row and page expected
    // after pressing next.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::newRow("next goes to the following case")
        << QStringList { QStringLiteral("A final"), QStringLiteral("B") } << caseItem(1, QStringLiteral("A"))
        << caseItem(2, QStringLiteral("B")) << questionOf(QStringLiteral("B"));
    // Goes from 3 round to 1. B in the middle has no final answer, so there is no total to show
    // yet.
    QTest::newRow("next after the last case starts again while the section is incomplete")
        << QStringList { QStringLiteral("A final"), QStringLiteral("B"), QStringLiteral("C final") }
        << caseItem(3, QStringLiteral("C")) << caseItem(1, QStringLiteral("A"))
        << questionOf(QStringLiteral("A"));
    QTest::newRow("next after the last case shows the total once the section is complete")
        << QStringList { QStringLiteral("A final"), QStringLiteral("B final") }
        << caseItem(2, QStringLiteral("B")) << QStringLiteral("Итоги раздела") << QStringLiteral("TotalPage");
    // B is not loaded, so the section cannot be complete, and the case after A is A itself. The
    // row stays the same while the page changes from the mentor answer to the question.
    QTest::newRow("next on the only loaded case shows its question")
        << QStringList { QStringLiteral("A final"), QStringLiteral("B without mentor answer") }
        << caseItem(1, QStringLiteral("A")) << caseItem(1, QStringLiteral("A"))
        << questionOf(QStringLiteral("A"));
}

// Builds the section from the short descriptions, opens the mentor answer of the starting case and
// presses next once.
void TestTrainingForm::nextOnMentorAnswerGoesOn()
{
    QFETCH(QStringList, cases);
    QFETCH(QString, from);
    QFETCH(QString, item);
    QFETCH(QString, page);
    for (QString const& c : cases) {
        // The name is what stands before the first space, so "A final" gives "A".
        QString const name = c.section(QLatin1Char(' '), 0, 0);
        if (c.endsWith(QStringLiteral(" without mentor answer")))
            m_learner->fixture.addCase(name, htmlDocument(QStringLiteral("Вопрос")), QByteArray());
        else if (c.endsWith(QStringLiteral(" final")))
            storeFinal(m_learner->fixture.addCase(name));
        else
            m_learner->fixture.addCase(name);
    }
    auto const form = openForm();
    QVERIFY(form);
    // The starting case has a final answer in every row of the table, so the way to its mentor
    // answer is open.
    clickItem(*form, from);
    clickOnShownPage(*form, QStringLiteral("toMentorAnswerButton"));

    clickOnShownPage(*form, QStringLiteral("nextButton"));

    QCOMPARE(currentItemText(*form), item);
    QCOMPARE(shownPage(*form), page);
}

// The row is already the current one, so QListWidget reports no change of the current item. The
// form has to react to the click itself to return from the mentor answer to the question.
void TestTrainingForm::clickingSelectedCaseAgainShowsItsQuestion()
{
    storeFinal(m_learner->fixture.addCase(QStringLiteral("A")));
    m_learner->fixture.addCase(QStringLiteral("B"));
    auto const form = openForm();
    QVERIFY(form);
    clickItem(*form, caseItem(1, QStringLiteral("A")));
    clickOnShownPage(*form, QStringLiteral("toMentorAnswerButton"));

    clickItem(*form, caseItem(1, QStringLiteral("A")));

    QCOMPARE(shownPage(*form), questionOf(QStringLiteral("A")));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTrainingForm)
#include "tst_trainingform.moc"
