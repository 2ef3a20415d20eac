/*
 * Checks how a section's answers become a PDF or a print preview, both by pressing the real
 * buttons and by calling the functions that fill the document and write the PDF. Each test starts
 * from a fresh learner's folder holding one section of two cases, both answered in a final
 * version. The button tests register their dialog handlers first and click afterwards, since what
 * the dialogs did is checked as soon as the click returns. The direct tests take the stored
 * solution from the registry, fill a QTextDocument and search its plain text, or write a document
 * to a small disk and look at the bytes left there.
 */
#include "answersdocument.h"
#include "answersprint.h"
#include "feedback.h"
#include "sectionwidget.h"
#include "totalpage.h"

#include "fixtures.h"
#include "modalanswerer.h"
#include "settings.h"
#include "smalldisk.h"
#include "solution.h"
#include "testfiles.h"

#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <memory>

namespace {

// This name comes back in the PDF's "Слушатель" line and in the proposed file name, where it is
// written out again as a literal; change all of them together.
QString const learner = QStringLiteral("Иванов Иван");
QString const saveErrorTitle = QStringLiteral("Ошибка при сохранении");
QString const pdfErrorText
    = QStringLiteral("При сохранении PDF произошла ошибка. Невозможно сохранить файл.");

// The text of a PDF as a reader that selects it gets it, spaces and line breaks made single.
QString pdfText(QString const& path)
{
    QProcess process;
    // The last argument sends the text to standard output instead of a file, and -enc fixes the
    // encoding that is decoded below.
    process.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") });
    // A program that does not start, fails or needs more than 30 seconds gives a null string, so
    // the caller's first search for an expected text fails.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    // A sentence wrapped at the page width would otherwise hold a line break and not match the
    // one-line strings it is searched for.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace

class TestAnswersPrint : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each row of a data-driven test, so a row may delete or
    // change stored answers without touching the next one.
    void init();
    void cleanup();

    void pdfHoldsEveryTextOfTheSection_data();
    void pdfHoldsEveryTextOfTheSection();
    void missingTextIsNamedAndTheRestPrinted_data();
    void missingTextIsNamedAndTheRestPrinted();
    void feedbackIsPrintedUnderItsEnteredAnswerOnly_data();
    void feedbackIsPrintedUnderItsEnteredAnswerOnly();
    void unwritablePathWarnsAndLeavesNoPdf();
    void fullDiskKeepsTheOldFile();
    void cancelledDialogWritesNothing();
    void printOpensThePreview_data();
    void printOpensThePreview();

private:
    void addPlaceColumn();
    void clickOnTotalPage(char const* button);
    void clickOnSectionEntry(char const* button);
    void clickIn(QString const& place, char const* button);

    // Both objects are owned here through raw pointers: init makes them and cleanup deletes them,
    // the fixture first because its section lies inside the learner's folder.
    LearnerFolder* m_work = nullptr;
    SectionFixture* m_fixture = nullptr;
    // Kept in the order of adding. Tests damage or review the case at index 0, while the one at
    // index 1 shows that the rest is still printed.
    QList<Case> m_cases;
};

void TestAnswersPrint::init()
{
    // The registry is reached through static functions and so outlives a single test; it is reset
    // here and in cleanup so that no solution of an earlier folder is carried over.
    SolutionRegistry::resetForTests();
    m_work = new LearnerFolder(learner);
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    m_fixture
        = new SectionFixture(m_work->filePath(QStringLiteral("sections/first")), QStringLiteral("Конфликты"));
    // One test object serves all the tests, so the cases of the previous one must go before
    // indexes 0 and 1 are used again.
    m_cases.clear();
    m_cases << m_fixture->addCase(QStringLiteral("Ссора"),
        htmlDocument(QStringLiteral("Почему мальчики поссорились?")),
        htmlDocument(QStringLiteral("Наставник советует выслушать обоих.")));
    m_cases << m_fixture->addCase(QStringLiteral("Опоздание"),
        htmlDocument(QStringLiteral("Что сказать опоздавшему ученику?")),
        htmlDocument(QStringLiteral("Наставник предлагает спокойный разговор после урока.")));
    // Storing with FinalVersion is what makes an answer count as entered; the draft row of the
    // feedback test replaces this number with 2.
    QVERIFY(storeLocalAnswer(m_fixture->section, m_cases.at(0),
        htmlDocument(QStringLiteral("Я бы развёл их по разным партам.")), FinalVersion));
    QVERIFY(storeLocalAnswer(m_fixture->section, m_cases.at(1),
        htmlDocument(QStringLiteral("Спрошу о причине без упрёков.")), FinalVersion));
}

void TestAnswersPrint::cleanup()
{
    // The reverse of the order of creation. Clearing the pointers keeps a later delete harmless if
    // an init stops before it has made its objects.
    delete m_fixture;
    m_fixture = nullptr;
    delete m_work;
    m_work = nullptr;
    SolutionRegistry::resetForTests();
}

void TestAnswersPrint::clickOnTotalPage(char const* button)
{
    // The page lives only for this call, so whatever the button starts has to be over when
    // mouseClick returns.
    TotalPage page;
    page.setSection(m_fixture->section);
    page.show();
    QTest::mouseClick(page.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// The same two actions are on the total page and on the finished section's entry in the list.
void TestAnswersPrint::addPlaceColumn()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("from the total page") << QStringLiteral("total page");
    QTest::newRow("from the finished entry in the list of sections") << QStringLiteral("entry");
}

void TestAnswersPrint::clickOnSectionEntry(char const* button)
{
    SectionWidget entry;
    entry.setSection(m_fixture->section);
    entry.show();
    auto* pushButton = entry.findChild<QPushButton*>(QString::fromLatin1(button));
    // The button must be showing for a finished section. A failed QVERIFY leaves only this helper:
    // the caller runs on, but the test is already marked as failed.
    QVERIFY(pushButton->isVisible());
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

void TestAnswersPrint::clickIn(QString const& place, char const* button)
{
    // Every place other than "entry" goes to the total page, so a row naming a third place needs
    // its own branch here.
    if (place == QStringLiteral("entry"))
        clickOnSectionEntry(button);
    else
        clickOnTotalPage(button);
}

void TestAnswersPrint::pdfHoldsEveryTextOfTheSection_data()
{
    addPlaceColumn();
}

void TestAnswersPrint::pdfHoldsEveryTextOfTheSection()
{
    QFETCH(QString, place);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF cannot be read back");
    // Differs from the name the dialog proposes, so finding the PDF here proves that the user's
    // choice was followed.
    QString const chosen = m_work->filePath(QStringLiteral("мои ответы.pdf"));
    QString proposed;
    ModalAnswerer answerer;
    // The handler runs during the click below and writes to locals by reference, so these must be
    // declared before the click and outlive it.
    answerer.handleDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        // An unexpected window is closed so that it cannot hold up the run; the proposed name then
        // stays empty and its comparison fails.
        if (dialog == nullptr) {
            widget->close();
            return;
        }
        // Has to be read before selectFile replaces the dialog's own proposal.
        proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(chosen);
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    clickIn(place, "pdfButton");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.boxes().size(), 0);
    // The proposal is made of the learner's name, a space and the section's name, placed in the
    // home folder.
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Иванов Иван Конфликты.pdf"));

    QVERIFY(fileBytes(chosen).startsWith("%PDF-"));
    QString const text = pdfText(chosen);
    // The numbers 1 and 2 follow the order in which init added the cases.
    QStringList const expected { QStringLiteral("Конфликты"), QStringLiteral("Слушатель: Иванов Иван"),
        QStringLiteral("Дата: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
        QStringLiteral("1. Кейс \"Ссора\""), QStringLiteral("Почему мальчики поссорились?"),
        QStringLiteral("Я бы развёл их по разным партам."),
        QStringLiteral("Наставник советует выслушать обоих."), QStringLiteral("2. Кейс \"Опоздание\""),
        QStringLiteral("Что сказать опоздавшему ученику?"), QStringLiteral("Спрошу о причине без упрёков."),
        QStringLiteral("Наставник предлагает спокойный разговор после урока.") };
    for (QString const& part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
    // In the order of the case: question, the learner's answer, the mentor's.
    QVERIFY(text.indexOf(QStringLiteral("Почему мальчики")) < text.indexOf(QStringLiteral("Я бы развёл")));
    QVERIFY(text.indexOf(QStringLiteral("Я бы развёл")) < text.indexOf(QStringLiteral("Наставник советует")));
    // Nothing is left beside the PDF.
    QCOMPARE(QDir(m_work->path()).entryList({ QStringLiteral("мои ответы.pdf*") }, QDir::Files),
        QStringList { QStringLiteral("мои ответы.pdf") });
}

void TestAnswersPrint::missingTextIsNamedAndTheRestPrinted_data()
{
    // Selects the file to delete: 0 is the question, 1 the learner's answer, 2 the mentor's. The
    // lostText of a row must equal one of the texts in the test's list word for word, because that
    // is how it is left out of the search.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("missingLine");
    QTest::addColumn<QString>("lostText");
    QTest::newRow("a question document lost") << 0 << "Текст вопроса не найден."
                                              << "Почему мальчики поссорились?";
    QTest::newRow("the learner's answer document lost") << 1 << "Текст вашего ответа не найден."
                                                        << "Я бы развёл их по разным партам.";
    QTest::newRow("a mentor's answer document lost") << 2 << "Текст ответа наставника не найден."
                                                     << "Наставник советует выслушать обоих.";
}

void TestAnswersPrint::missingTextIsNamedAndTheRestPrinted()
{
    QFETCH(int, which);
    QFETCH(QString, missingLine);
    QFETCH(QString, lostText);
    Case const c = m_cases.at(0);
    // Looked up while the file is still there, since the solution's record of the answer gives the
    // name of the file to delete.
    Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_fixture->section);
    // The question and the mentor's answer are files of the section, but the learner's answer
    // belongs to the solution, so the paths start from different folders.
    QString const lost = which == 0 ? m_fixture->filePath(c.questionFileName)
        : which == 1                ? solution.dir().absoluteFilePath(solution.answer(c).fileName)
                                    : m_fixture->filePath(c.answerFileName);
    QVERIFY(QFile::remove(lost));

    QTextDocument document;
    // The date is passed in, so 5 March 2024 must come out as 05.03.2024 whatever the day of the
    // run. The empty braces mean that there is no feedback.
    fillAnswersDocument(&document,
        AnswersContent { m_fixture->section, solution, solution.dir(), {}, learner, QDate(2024, 3, 5) });
    QString const text = document.toPlainText();
    QVERIFY(text.contains(QStringLiteral("Дата: 05.03.2024")));
    // Exactly one notice: the second case still has all its files and must not be reported.
    QCOMPARE(text.count(missingLine), 1);
    QVERIFY(!text.contains(lostText));
    for (QString const& kept :
        { QStringLiteral("Почему мальчики поссорились?"), QStringLiteral("Я бы развёл их по разным партам."),
            QStringLiteral("Наставник советует выслушать обоих."),
            QStringLiteral("Что сказать опоздавшему ученику?"),
            QStringLiteral("Спрошу о причине без упрёков."),
            QStringLiteral("Наставник предлагает спокойный разговор после урока.") })
        if (kept != lostText)
            QVERIFY2(text.contains(kept), qPrintable(kept));
}

void TestAnswersPrint::feedbackIsPrintedUnderItsEnteredAnswerOnly_data()
{
    // The verdict travels as an int, so its type need not be declared to Qt's meta-type system;
    // the test casts it back.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("answerIsDraft");
    // A continuous stretch of the plain text with blocks joined by line breaks, so it checks order
    // and adjacency as well as presence. The first row runs from the learner's answer through the
    // feedback to the mentor's answer. An empty string means that no feedback may appear.
    QTest::addColumn<QString>("printed");
    QTest::newRow("a passed answer with a comment of two paragraphs")
        << int(Verdict::Passed) << "Верно.\nДобавьте разговор с обоими." << false
        << "Я бы развёл их по разным партам.\nОтзыв наставника\nЗачтено\nВерно.\nДобавьте разговор с "
           "обоими.\nНаставник: Мария Петровна\nОтвет наставника\nНаставник советует выслушать обоих.";
    QTest::newRow("an answer that did not pass")
        << int(Verdict::NotPassed) << "Нужно выслушать обоих." << false
        << "Отзыв наставника\nНе зачтено\nНужно выслушать обоих.\nНаставник: Мария Петровна";
    // With no verdict the comment must follow the heading directly, without an empty line or a
    // verdict word between them.
    QTest::newRow("a comment without a verdict")
        << int(Verdict::None) << "Подумайте о причине." << false
        << "по разным партам.\nОтзыв наставника\nПодумайте о причине.\nНаставник: Мария Петровна";
    QTest::newRow("feedback on a case whose answer is only a draft")
        << int(Verdict::Passed) << "Верно." << true << "";
}

// The library's document, as the organiser's program makes it too: the feedback entry of a case
// goes under the learner's answer, before the mentor's, and only under an entered answer.
void TestAnswersPrint::feedbackIsPrintedUnderItsEnteredAnswerOnly()
{
    QFETCH(int, verdict);
    QFETCH(QString, comment);
    QFETCH(bool, answerIsDraft);
    QFETCH(QString, printed);
    Case const c = m_cases.at(0);
    Solution solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_fixture->section);
    FeedbackEntry entry;
    // Taken before the draft row changes the version, so the entry refers to the answer as init
    // stored it.
    entry.answer = identityOf(solution.dir(), solution.answer(c));
    entry.verdict = static_cast<Verdict>(verdict);
    entry.comment = comment;
    entry.reviewerName = QStringLiteral("Мария Петровна");
    // Version 2 turns the answer into a draft, and the document must then leave the feedback out
    // although the entry is still passed in.
    if (answerIsDraft)
        solution.addAnswer(c).version = 2;

    QTextDocument document;
    fillAnswersDocument(&document,
        AnswersContent {
            m_fixture->section, solution, solution.dir(), { entry }, learner, QDate(2024, 3, 5) });
    QString const text = document.toPlainText();
    if (printed.isEmpty()) {
        QVERIFY(!text.contains(QStringLiteral("Отзыв наставника")));
        QVERIFY(!text.contains(comment));
    } else {
        QVERIFY2(text.contains(printed), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("Отзыв наставника")), 1);
    }
    // A verdict word is expected in two of the four rows. The row with Verdict::None has a comment
    // but no verdict, and the draft row prints no feedback.
    bool const showsVerdict
        = text.contains(verdictText(Verdict::Passed)) || text.contains(verdictText(Verdict::NotPassed));
    QCOMPARE(showsVerdict, !printed.isEmpty() && verdict != int(Verdict::None));
}

void TestAnswersPrint::unwritablePathWarnsAndLeavesNoPdf()
{
    // A regular file where the folder should be: no user, root included, can write there.
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("notafolder")), "x"));
    QString const chosen = m_work->filePath(QStringLiteral("notafolder/ответы.pdf"));
    ModalAnswerer answerer;
    answerer.handleDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr) {
            widget->close();
            return;
        }
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The replies are given in the order the windows appear: first the file dialog, then the
    // warning about the failed save.
    answerer.answer(QMessageBox::Ok);
    clickOnTotalPage("pdfButton");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes().first().title, saveErrorTitle);
    QCOMPARE(answerer.boxes().first().text, pdfErrorText);
    QCOMPARE(answerer.boxes().first().shownDefault, QMessageBox::StandardButtons());
    QVERIFY(!QFileInfo::exists(chosen));
}

void TestAnswersPrint::fullDiskKeepsTheOldFile()
{
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("a small tmpfs cannot be mounted here (needs root): a full disk cannot be arranged");
    QString const path = disk.filePath(QStringLiteral("ответы.pdf"));
    QVERIFY(writeFile(path, "%PDF-old"));
    // Far more text than the disk holds.
    QTextDocument document;
    // The phrase has 25 characters, so 40000 repeats make a million.
    document.setPlainText(QString(QStringLiteral("Длинный ответ слушателя. ")).repeated(40000));
    // Failure must be reported by the return value, and the old bytes checked next must survive,
    // so the target may not be overwritten before the new PDF is complete.
    QVERIFY(!AnswersPrint::writePdf(&document, path, QStringLiteral("Раздел")));
    QCOMPARE(fileBytes(path), QByteArray("%PDF-old"));
    // Hidden files are listed too, so a temporary file left by the failed write shows up even if
    // its name begins with a dot.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("ответы.pdf") });

    // A document that fits replaces the old file whole.
    QTextDocument small;
    small.setPlainText(QStringLiteral("Короткий ответ."));
    QVERIFY(AnswersPrint::writePdf(&small, path, QStringLiteral("Раздел")));
    // The %%EOF marker closes a PDF, so a file cut short would not end with it; trimming drops the
    // line end after it.
    QVERIFY(fileBytes(path).trimmed().endsWith("%%EOF"));
}

void TestAnswersPrint::cancelledDialogWritesNothing()
{
    ModalAnswerer answerer;
    // Closing a dialog without accepting it counts as a rejection, the same as pressing Cancel.
    answerer.handleDialog([](QWidget* widget) { widget->close(); });
    clickOnTotalPage("pdfButton");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.boxes().size(), 0);
    // The second asterisk also catches names with something added after the extension, such as a
    // temporary file.
    QCOMPARE(QDir(m_work->path()).entryList({ QStringLiteral("*.pdf*") }, QDir::Files), QStringList());
}

void TestAnswersPrint::printOpensThePreview_data()
{
    addPlaceColumn();
}

void TestAnswersPrint::printOpensThePreview()
{
    QFETCH(QString, place);
    QString shown;
    ModalAnswerer answerer;
    answerer.handleDialog([&](QWidget* widget) {
        // The title is taken only from a print preview, so the final comparison checks the kind of
        // window too: with any other dialog the string stays empty.
        if (qobject_cast<QPrintPreviewDialog*>(widget) != nullptr)
            shown = widget->windowTitle();
        // Closed whatever it is, so that the click can return.
        widget->close();
    });
    clickIn(place, "printButton");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(shown, QStringLiteral("Печать ответов"));
}

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestAnswersPrint)
#include "tst_answersprint.moc"
