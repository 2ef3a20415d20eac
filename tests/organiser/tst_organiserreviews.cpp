/*
 * Runs the organiser tool on a small training folder and checks what it prints, its exit code and
 * the files it leaves behind. init() builds a new training with solutions of two learners before
 * each test, and review() writes a mentor's review straight into the store on disk. The tests then
 * start the tool to send reviews into the learners' folders, or to make a report from the store
 * and the files in the shared folder. Order matters: a review ties itself to the answer's file as
 * it is at that moment, so changing the file before or after review() gives different results.
 */
#include "organiserfixture.h"

#include "feedback.h"
#include "jsonfile.h"
#include "reviewstore.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

QString const maria = QStringLiteral("Иванова Мария");
QString const petr = QStringLiteral("Петров Пётр");
QString const anna = QStringLiteral("Наставник Анна");

// A path inside the training folder as the tool shows it: with the system's separators.
QString shown(QString const& relativePath)
{
    // On Windows "shared/solutions" becomes "shared\solutions"; elsewhere the text stays the same.
    // Expected messages with a path go through here so that one literal fits each system.
    return QDir::toNativeSeparators(relativePath);
}

// The page's text, line by line, trimmed.
QStringList pageLines(QString const& path)
{
    // Qt's rich text parser turns the page into what a reader would see: tags are gone and escaped
    // characters are back to plain ones. The tests can then compare visible lines without
    // depending on the markup around them.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(path)));
    QStringList lines = document.toPlainText().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

} // namespace

enum class BadFeedback {
    BrokenJson,
    Pipe,
    OtherUser,
};
// Lets QTest keep the enum in a QVariant, which addColumn() and QFETCH need. The macro specialises
// a Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(BadFeedback)

class TestOrganiserReviews : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendGivesEveryLearnerALineAndTheirFile();
    void sendNamesTheLearnerWhoDidNotGetIt();
    void sendOverAReadOnlyShareChangesNothingThereAndTriesAgainLater();
    void reportCountsTheReviewsOfTheCurrentAnswers();
    void pageShowsEachCommentUnderItsAnswer();
    void forgedFeedbackFileIsNotedWithoutChangingTheCounts();
    void unusableFeedbackFileIsNamed_data();
    void unusableFeedbackFileIsNamed();

private:
    // The --reviews option is given this same folder in one test; the other tests leave the option
    // out and rely on the tool finding the store inside the training folder by itself.
    QString storeFolder() const { return m_training->filePath(QStringLiteral("Отзывы")); }
    // Gives the answer of `solution` to case `index` a review in the training's store.
    void review(Solution const& solution, int index, Verdict verdict, QString const& comment);
    // Makes the CSV report and returns its text. The tool's run goes out through `run`, because
    // the exit code is for the caller to judge: some tests expect 0, others 1 with a report still
    // written.
    QString csvReport(ToolRun& run);

    std::unique_ptr<TrainingFixture> m_training;
    Section m_section;
    Solution m_maria;
    Solution m_petr;
};

void TestOrganiserReviews::init()
{
    m_training = std::make_unique<TrainingFixture>();
    // Пётр is listed before Мария here, while the report test expects Мария in the first row, so
    // the rows do not follow this order. Семён gets no solution below and stands for a learner who
    // has not started.
    m_training->writeGroups({ { QStringLiteral("9 А"), { petr, maria, QStringLiteral("Сидоров Семён") } } });
    m_section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
    Case const a = m_section.cases.at(0);
    Case const b = m_section.cases.at(1);
    QString const shared = m_training->sharedPath();
    m_maria = m_training->addSolution(shared, maria, m_section,
        { { a, { FinalVersion, QStringLiteral("Мария о ссоре") } },
            { b, { FinalVersion, QStringLiteral("Мария о насмешке") } } });
    // Пётр's second answer is version 2 and not the final one, so his section is unfinished while
    // Мария's is complete.
    m_petr = m_training->addSolution(shared, petr, m_section,
        { { a, { FinalVersion, QStringLiteral("Пётр о ссоре") } },
            { b, { 2, QStringLiteral("Пётр, черновик") } } });
}

void TestOrganiserReviews::cleanup()
{
    // QTest calls this after each test function and each data row, also after a failure, so no
    // test sees the files of the one before.
    m_training.reset();
}

void TestOrganiserReviews::review(
    Solution const& solution, int index, Verdict verdict, QString const& comment)
{
    // The store is loaded anew on each call and saved at the end. Several calls in one test
    // therefore add up, and the tool finds the result on disk.
    ReviewStore store(storeFolder());
    QString problem;
    QVERIFY2(store.load(problem), qPrintable(problem));
    // Computed from the answer's file in the solution's folder at the time of the call. Reviewing
    // the same index again after the file was rewritten makes a review of the new text.
    AnswerIdentity const identity = identityOf(solution.dir(), solution.answers.at(index));
    QVERIFY(identity.isValid());
    store.setReview(solution.userName, solution.sectionId, identity, verdict, comment, anna);
    QVERIFY(store.save().ok());
}

QString TestOrganiserReviews::csvReport(ToolRun& run)
{
    QString const csv = m_training->filePath(QStringLiteral("report.csv"));
    run = runOrganiser({ QStringLiteral("report"), QStringLiteral("--csv"), csv }, m_training->path());
    return QString::fromUtf8(fileBytes(csv));
}

void TestOrganiserReviews::sendGivesEveryLearnerALineAndTheirFile()
{
    review(m_maria, 0, Verdict::Passed, QStringLiteral("Хорошо."));
    review(m_petr, 0, Verdict::NotPassed, QStringLiteral("Перепишите."));

    ToolRun const run = runOrganiser({ QStringLiteral("send-reviews") }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    QStringList const lines = run.lines();
    QVERIFY2(lines.contains(QStringLiteral("«Иванова Мария», раздел «Конфликты»: отзыв отправлен (")
                 + shown(QStringLiteral("shared/solutions/Иванова Мария/s1/s1.kvfb)"))),
        qPrintable(run.output));
    QVERIFY2(lines.contains(QStringLiteral("Отправлено: 2, не отправлено: 0.")), qPrintable(run.output));
    FeedbackRead const read = readFeedbackFor(m_petr);
    QCOMPARE(read.state, FeedbackRead::Read);
    QList<FeedbackEntry> const shownToPetr = shownFeedback(m_petr, read.feedback);
    QCOMPARE(shownToPetr.size(), 1);
    QCOMPARE(shownToPetr.first().comment, QStringLiteral("Перепишите."));
    // What was sent is in the learners' folders as the store says: nothing for the report to note.
    ToolRun report;
    // Only the exit code is of interest. It would be 1 if the report found a feedback file that
    // differs from what was sent, as the test with the forged file shows.
    csvReport(report);
    QCOMPARE(report.exitCode, 0);
    // A second run with the same store has nothing to send, and that counts as success: the exit
    // code is 0.
    ToolRun const again = runOrganiser({ QStringLiteral("send-reviews") }, m_training->path());
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.lines().contains(QStringLiteral("Изменённых отзывов нет, отправлять нечего.")),
        qPrintable(again.output));
}

void TestOrganiserReviews::sendNamesTheLearnerWhoDidNotGetIt()
{
    review(m_maria, 0, Verdict::Passed, QStringLiteral("Хорошо."));
    // A review kept for a learner whose solution is not in the shared folder (only collected).
    Solution elsewhere = m_maria;
    // Only the name changes. The copy keeps Мария's folder, so review() still finds a file to take
    // a valid identity from, but the review is stored for a learner who has no folder in the
    // share.
    elsewhere.userName = QStringLiteral("Сидоров Семён");
    review(elsewhere, 1, Verdict::Passed, QStringLiteral("Из архива."));

    ToolRun const run = runOrganiser(
        { QStringLiteral("send-reviews"), QStringLiteral("--reviews"), storeFolder() }, m_training->path());

    // One failure is enough for exit code 1, although the other review was delivered. The checks
    // below make sure that Мария's file was written all the same.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.lines().contains(QStringLiteral("«Сидоров Семён», раздел «Конфликты»: отзыв НЕ отправлен: "
                                                 "папки ученика в общей папке для ответов нет, или она не "
                                                 "читается")),
        qPrintable(run.output));
    QVERIFY2(
        run.lines().contains(QStringLiteral("Отправлено: 1, не отправлено: 1.")), qPrintable(run.output));
    QVERIFY(QFileInfo::exists(Feedback::createFor(m_maria).filePath()));
}

void TestOrganiserReviews::sendOverAReadOnlyShareChangesNothingThereAndTriesAgainLater()
{
#ifndef KVK_SLOWSHARE_PRELOAD
    QSKIP("the read-only share stand-in is preloaded into the tool, which only Linux lets it do");
#else
    review(m_maria, 0, Verdict::Passed, QStringLiteral("Хорошо."));
    QCOMPARE(runOrganiser({ QStringLiteral("send-reviews") }, m_training->path()).exitCode, 0);
    // The first review is already in her folder, so this second one leaves an older feedback file
    // that the failing run must not touch.
    review(m_maria, 0, Verdict::NotPassed, QStringLiteral("Передумала."));
    QStringList const before = treeState(m_training->sharedPath());

    // The variables are set through env so that they apply to the tool alone; the test itself goes
    // on reading and writing the share as usual. KVK_SLOWSHARE_PRELOAD must be a string literal,
    // as it is joined to the text before it.
    ToolRun const run = runOrganiserThrough(QStringLiteral("/usr/bin/env"),
        { QStringLiteral("LD_PRELOAD=" KVK_SLOWSHARE_PRELOAD),
            QStringLiteral("KVK_SLOWSHARE_DIR=") + m_training->sharedPath(),
            QStringLiteral("KVK_SLOWSHARE_MODE=readonly"),
            QStringLiteral("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0") },
        { QStringLiteral("send-reviews") }, m_training->path());

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.lines().contains(QStringLiteral("«Иванова Мария», раздел «Конфликты»: отзыв НЕ отправлен: файл "
                                            "отзыва не записан: нет прав на запись в папку")),
        qPrintable(run.output + run.errors));
    QCOMPARE(treeState(m_training->sharedPath()), before);
    // Proves that the failed review was not recorded as sent: otherwise this run would find
    // nothing to do and Мария would still see "Хорошо.".
    ToolRun const later = runOrganiser({ QStringLiteral("send-reviews") }, m_training->path());
    QCOMPARE(later.exitCode, 0);
    QCOMPARE(shownFeedback(m_maria, readFeedbackFor(m_maria).feedback).first().comment,
        QStringLiteral("Передумала."));
#endif
}

void TestOrganiserReviews::reportCountsTheReviewsOfTheCurrentAnswers()
{
    review(m_maria, 0, Verdict::Passed, QStringLiteral("Хорошо."));
    review(m_maria, 1, Verdict::NotPassed, QString());
    review(m_petr, 0, Verdict::None, QStringLiteral("Пока без оценки."));
    // Пётр's text has changed since his review: it is about another text and counts no more.
    review(m_petr, 0, Verdict::Passed, QStringLiteral("Хорошо."));
    QVERIFY(writeFile(
        m_petr.dir().filePath(m_petr.answers.at(0).fileName), htmlDocument(QStringLiteral("Новое"))));
    review(m_petr, 0, Verdict::None, QStringLiteral("Пока без оценки."));

    ToolRun run;
    QString const csv = csvReport(run);

    QCOMPARE(run.exitCode, 0);
    // Splitting at CR LF leaves no stray carriage return on a row, which would break the
    // endsWith() checks. Row 0 is the header, so learners start at row 1.
    QStringList const rows = csv.split(QStringLiteral("\r\n"));
    QVERIFY2(rows.first().endsWith(QStringLiteral(";Последнее изменение;Отзывов;Зачтено;Не зачтено")),
        qPrintable(csv));
    QVERIFY2(rows.at(1).startsWith(QStringLiteral("9 А;Иванова Мария;Конфликты;завершён;2;2;0;")),
        qPrintable(csv));
    // The last three columns are reviews, passed and not passed: two reviews of Мария's answers,
    // one of each verdict.
    QVERIFY2(rows.at(1).endsWith(QStringLiteral(";2;1;1")), qPrintable(csv));
    // One review and no verdict: "Зачтено" belonged to the replaced text, and the review of the
    // new text has Verdict::None, which adds to the first number only.
    QVERIFY2(rows.at(2).endsWith(QStringLiteral(";1;0;0")), qPrintable(csv));
    // The empty field before the three zeros is the time of the last change, which a learner
    // without a solution does not have.
    QVERIFY2(rows.at(3).endsWith(QStringLiteral("не начат;0;2;0;;0;0;0")), qPrintable(csv));
}

void TestOrganiserReviews::pageShowsEachCommentUnderItsAnswer()
{
    // The "<b>" must reach the reader as typed. If the page did not escape it, the parser in
    // pageLines() would take it for a tag and the line would lose it. The line break must give two
    // lines.
    review(m_maria, 1, Verdict::NotPassed, QStringLiteral("Первый абзац <b>.\nВторой абзац."));
    QString const html = m_training->filePath(QStringLiteral("report.html"));

    ToolRun const run
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--html"), html }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    QStringList const lines = pageLines(html);
    int const answer = lines.indexOf(QStringLiteral("Мария о насмешке"));
    QVERIFY2(answer > 0, qPrintable(lines.join(QLatin1Char('\n'))));
    // The line with the time of the review, found by its beginning.
    int review = -1;
    for (int i = answer; i < lines.size() && review < 0; ++i)
        if (lines.at(i).startsWith(QStringLiteral("Отзыв наставника: Не зачтено (Наставник Анна, ")))
            review = i;
    QVERIFY2(review > answer, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(review + 1), QStringLiteral("Первый абзац <b>."));
    QCOMPARE(lines.at(review + 2), QStringLiteral("Второй абзац."));
    // The next heading follows at once, so the comment took exactly two lines and left no empty
    // one behind.
    QCOMPARE(lines.at(review + 3), QStringLiteral("Ответ наставника"));
    // Only the reviewed answer has a review under it, in the view by learner and in the view by case.
    QStringList above;
    // Starts at 1 because the line above each match is read.
    for (int i = 1; i < lines.size(); ++i)
        if (lines.at(i).startsWith(QStringLiteral("Отзыв наставника")))
            above.append(lines.at(i - 1));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    QCOMPARE(above, (QStringList { QStringLiteral("Мария о насмешке"), QStringLiteral("Мария о насмешке") }));
}

void TestOrganiserReviews::forgedFeedbackFileIsNotedWithoutChangingTheCounts()
{
    review(m_maria, 0, Verdict::NotPassed, QStringLiteral("Перепишите."));
    QCOMPARE(runOrganiser({ QStringLiteral("send-reviews") }, m_training->path()).exitCode, 0);
    // The learner makes the feedback say "Зачтено" for both answers.
    FeedbackRead read = readFeedbackFor(m_maria);
    QCOMPARE(read.state, FeedbackRead::Read);
    read.feedback.entries[0].verdict = Verdict::Passed;
    // Copied after the verdict was changed, so the added entry says "Зачтено" as well. It then
    // gets the identity of the second answer, which the mentor never reviewed.
    FeedbackEntry forged = read.feedback.entries.at(0);
    forged.answer = identityOf(m_maria.dir(), m_maria.answers.at(1));
    read.feedback.entries.append(forged);
    QVERIFY(read.feedback.save().ok());

    ToolRun run;
    QString const csv = csvReport(run);

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.lines().contains(QStringLiteral("  ")
            + shown(QStringLiteral("shared/solutions/Иванова Мария/s1/s1.kvfb"))
            + QStringLiteral(": файл отзыва не совпадает с отзывами, которые отправил наставник (его мог "
                             "изменить не наставник); в отчёте учтены отзывы из хранилища отзывов")),
        qPrintable(run.output));
    // The store's numbers: one review, not passed. Counting from the forged file would have given
    // ";2;2;0".
    QVERIFY2(csv.split(QStringLiteral("\r\n")).at(1).endsWith(QStringLiteral(";1;0;1")), qPrintable(csv));
}

void TestOrganiserReviews::unusableFeedbackFileIsNamed_data()
{
    QTest::addColumn<BadFeedback>("bad");
    QTest::addColumn<QString>("note");
    QTest::newRow("broken JSON")
        << BadFeedback::BrokenJson
        << QStringLiteral("файл отзыва не читается: ошибка JSON (строка 1, столбец 2): объект не закрыт");
    // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
    // here, so a tool that simply opened the file would hang.
    QTest::newRow("a named pipe, not waited on")
        << BadFeedback::Pipe << QStringLiteral("файл отзыва не читается: это не обычный файл");
    QTest::newRow("a file for another learner")
        << BadFeedback::OtherUser << QStringLiteral("файл отзыва для другого пользователя «Петров Пётр»");
}

void TestOrganiserReviews::unusableFeedbackFileIsNamed()
{
    QFETCH(BadFeedback, bad);
    QFETCH(QString, note);
    if (bad == BadFeedback::Pipe)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    // No review is stored or sent in this test, so exit code 1 can only come from the file put at
    // this path.
    QString const path = Feedback::createFor(m_maria).filePath();
    switch (bad) {
    case BadFeedback::BrokenJson:
        QVERIFY(writeFile(path, "{"));
        break;
    case BadFeedback::Pipe:
        QVERIFY(makeHostileFile(HostileFile::Pipe, path));
        break;
    case BadFeedback::OtherUser: {
        Feedback feedback = Feedback::createFor(m_petr);
        // The content still names Пётр, but the file is saved in Мария's folder. Both solutions
        // are for section s1, so it lands at the path the report reads for her.
        feedback.dirPath = m_maria.dirPath;
        QVERIFY(feedback.save().ok());
        break;
    }
    }

    ToolRun run;
    csvReport(run);

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.lines().contains(QStringLiteral("  ")
                 + shown(QStringLiteral("shared/solutions/Иванова Мария/s1/s1.kvfb: ")) + note),
        qPrintable(run.output));
}

// pageLines() uses QTextDocument, a Qt Gui class, hence this macro and not the guiless one. The
// .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOrganiserReviews)
#include "tst_organiserreviews.moc"
