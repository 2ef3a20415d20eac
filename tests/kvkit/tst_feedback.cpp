/*
 * Checks how feedback on a learner's answers is saved, read back and matched to the answers it was
 * written on. writeSolution lays out a real solution folder, and entryOn ties an entry to the
 * identity an answer has at that moment. Feedback then passes two gates: readFeedbackFor accepts
 * or refuses the file as a whole, and shownFeedback sorts out single entries whose answer no
 * longer matches. The tests share one temporary folder, so each solution is written to a subfolder
 * of its own.
 */
#include "feedback.h"
#include "jsonfile.h"
#include "recordcheck.h"
#include "solution.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shared by the solutions written here; the row for another section replaces it with a random id
// in the feedback alone.
QUuid const sectionId(QStringLiteral("{5d7c2a10-8e3b-4f61-9c2d-0a1b2c3d4e5f}"));
QString const learner = QStringLiteral("Иванов Иван");

// The number goes only into the answer's file name, so the cases of one solution need different
// numbers to get different names.
Case makeCase(int number)
{
    Case c = Case::createCase();
    c.answerFileName = QStringLiteral("Раздел Кейс%1 Ответ.html").arg(number);
    return c;
}

// A solution in `dirPath` with an entered answer to each case, its document "<p>text N</p>".
Solution writeSolution(QString const& dirPath, QList<Case> const& cases)
{
    Solution solution;
    solution.sectionId = sectionId;
    solution.fileName = QStringLiteral("Раздел.kvsol");
    solution.userName = learner;
    solution.dirPath = dirPath;
    // The texts count from 0 by position, not by case number: a solution made from makeCase(1)
    // alone holds "<p>text 0</p>".
    for (int i = 0; i < cases.size(); ++i) {
        Answer& answer = solution.addAnswer(cases.at(i));
        // Only an entered answer gets a valid identity, so entryOn depends on this call.
        answer.markAsFinal();
        writeFile(solution.dir().filePath(answer.fileName),
            QByteArrayLiteral("<p>text ") + QByteArray::number(i) + "</p>");
    }
    // Saved after the loop, so that the solution file is written with all its answers.
    solution.save();
    return solution;
}

// The identity is taken from the answer and its document as they are now. A test that wants a
// mismatch must therefore change one of them, or the entry, after this call. The index has to lie
// within solution.answers.
FeedbackEntry entryOn(Solution const& solution, int index, QString const& comment)
{
    FeedbackEntry entry;
    entry.answer = identityOf(solution.dir(), solution.answers.at(index));
    entry.verdict = Verdict::Passed;
    entry.comment = comment;
    // A fixed text rather than the current time, so that the round trip can compare it exactly.
    entry.time = QStringLiteral("2027-01-01T03:00:00Z");
    entry.reviewerName = QStringLiteral("Наставник Анна");
    return entry;
}

} // namespace

// What happens between writing an entry and showing it. Some changes are made to the entry, others
// to the solution's record or to the document on disk.
enum class Change {
    Nothing,
    AnotherVersion,
    AnotherText,
    AnotherCase,
    InterimAnswer,
    DocumentGone,
};
// Lets Qt Test carry the enum in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Change)

enum class BadFile {
    // The first four values put something at the path that cannot be used as a feedback file; from
    // OtherUser on, the file is saved normally but its content does not fit.
    BrokenJson,
    Oversize,
    Pipe,
    LinkOut,
    OtherUser,
    OtherSection,
    NoUser,
    TooManyEntries,
};
Q_DECLARE_METATYPE(BadFile)

class TestFeedback : public QObject {
    Q_OBJECT

private slots:
    void savedFeedbackReadsBackWhole();
    void feedbackFileNameIsNoSolutionFileName();
    void missingFeedbackIsAbsentWithoutProblem();
    void feedbackIsShownOnlyUnderTheTextItWasWrittenOn_data();
    void feedbackIsShownOnlyUnderTheTextItWasWrittenOn();
    void unusableFeedbackFileIsRefusedWithItsReason_data();
    void unusableFeedbackFileIsRefusedWithItsReason();
    void identityNeedsAnEnteredAnswerWithItsDocument();
    void identityWithTheBytesHashesWhatItHandsOut();

private:
    // Lives as long as the test object, unlike a folder made anew for each test, so files of
    // earlier tests and rows are still there.
    QTemporaryDir m_dir;
};

void TestFeedback::savedFeedbackReadsBackWhole()
{
    Solution const solution
        = writeSolution(m_dir.filePath(QStringLiteral("whole")), { makeCase(1), makeCase(2) });
    Feedback feedback = Feedback::createFor(solution);
    // The first comment has a line break and the second is empty, so that both kinds go through
    // the file.
    feedback.entries
        = { entryOn(solution, 0, QStringLiteral("Хорошо.\nЕщё абзац.")), entryOn(solution, 1, QString()) };
    // The entries differ in their verdict, so a reader that gave every entry the same one would be
    // caught.
    feedback.entries[1].verdict = Verdict::NotPassed;
    QVERIFY(feedback.save().ok());

    FeedbackRead const read = readFeedbackFor(solution);

    QCOMPARE(read.state, FeedbackRead::Read);
    QCOMPARE(read.feedback.userName, learner);
    QCOMPARE(read.feedback.sectionId, sectionId);
    QCOMPARE(read.feedback.entries.size(), 2);
    FeedbackEntry const& first = read.feedback.entries.at(0);
    QCOMPARE(first.answer, feedback.entries.at(0).answer);
    QCOMPARE(first.comment, QStringLiteral("Хорошо.\nЕщё абзац."));
    QCOMPARE(first.verdict, Verdict::Passed);
    QCOMPARE(first.reviewerName, QStringLiteral("Наставник Анна"));
    QCOMPARE(first.time, QStringLiteral("2027-01-01T03:00:00Z"));
    QCOMPARE(read.feedback.entries.at(1).verdict, Verdict::NotPassed);
    // Nothing changed since the entries were written, so both pass the second gate as well.
    QCOMPARE(shownFeedback(solution, read.feedback).size(), 2);
}

void TestFeedback::feedbackFileNameIsNoSolutionFileName()
{
    QCOMPARE(Feedback::fileNameFor(QStringLiteral("Конфликты.kvsol")), QStringLiteral("Конфликты.kvfb"));
    Solution const solution = writeSolution(m_dir.filePath(QStringLiteral("listing")), { makeCase(1) });
    Feedback feedback = Feedback::createFor(solution);
    feedback.entries = { entryOn(solution, 0, QStringLiteral("Отзыв")) };
    QVERIFY(feedback.save().ok());
    // The folder now holds a solution file and a feedback file, and the search must count only the
    // former.
    QCOMPARE(Solution::findAll(solution.dirPath).size(), 1);
}

// A solution without feedback is an ordinary state, so it is told apart from Refused and carries
// no message.
void TestFeedback::missingFeedbackIsAbsentWithoutProblem()
{
    Solution const solution = writeSolution(m_dir.filePath(QStringLiteral("absent")), { makeCase(1) });
    FeedbackRead const read = readFeedbackFor(solution);
    QCOMPARE(read.state, FeedbackRead::Absent);
    QVERIFY(read.problem.isNull());
}

// An empty reason means that the entry is shown. Two reasons serve two rows each: an answer that
// is not entered counts like a case without an answer, and a missing document counts like a
// changed text.
void TestFeedback::feedbackIsShownOnlyUnderTheTextItWasWrittenOn_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the same answer as it was reviewed is shown") << Change::Nothing << QString();
    QTest::newRow("a comment on another version is not shown")
        << Change::AnotherVersion << QStringLiteral("отзыв о другой версии ответа");
    QTest::newRow("a comment on a document whose text changed since is not shown")
        << Change::AnotherText << QStringLiteral("текст ответа с тех пор другой");
    QTest::newRow("a comment on a case the learner did not answer is not shown")
        << Change::AnotherCase << QStringLiteral("у ученика нет введённого ответа на этот кейс");
    QTest::newRow("a comment on an answer that is not entered is not shown")
        << Change::InterimAnswer << QStringLiteral("у ученика нет введённого ответа на этот кейс");
    QTest::newRow("a comment on an answer whose document is gone is not shown")
        << Change::DocumentGone << QStringLiteral("текст ответа с тех пор другой");
}

void TestFeedback::feedbackIsShownOnlyUnderTheTextItWasWrittenOn()
{
    QFETCH(Change, change);
    QFETCH(QString, reason);
    // The row's name serves as the folder name, which keeps the rows apart in the shared folder.
    // The solution is not const because some rows alter its answer.
    Solution solution
        = writeSolution(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag())), { makeCase(1) });
    // This feedback is never saved: the test hands it straight to shownFeedback, so no rule about
    // the file can interfere.
    Feedback feedback = Feedback::createFor(solution);
    feedback.entries = { entryOn(solution, 0, QStringLiteral("Отзыв")) };
    Answer& answer = solution.answers[0];
    switch (change) {
    case Change::Nothing:
        break;
    case Change::AnotherVersion:
        // Only the entry moves to another version; the case id and the document's hash still
        // match.
        feedback.entries[0].answer.version = 3;
        break;
    case Change::AnotherText:
        // Only the file on disk changes, while the solution's record stays as it was. The mismatch
        // shows up only if the document is hashed again.
        QVERIFY(writeFile(solution.dir().filePath(answer.fileName), "<p>another text</p>"));
        break;
    case Change::AnotherCase:
        feedback.entries[0].answer.caseId = QUuid::createUuid();
        break;
    case Change::InterimAnswer:
        // Setting a version by hand takes the answer out of the entered state that markAsFinal
        // gave it.
        answer.version = 2;
        break;
    case Change::DocumentGone:
        QVERIFY(QFile::remove(solution.dir().filePath(answer.fileName)));
        break;
    }

    QList<IgnoredFeedback> ignored;
    QList<FeedbackEntry> const shown = shownFeedback(solution, feedback, &ignored);

    // The single entry must land in exactly one of the two lists, as 1 + 0 or 0 + 1, so it can be
    // neither lost nor reported twice.
    QCOMPARE(shown.size() + ignored.size(), 1);
    QCOMPARE(ignored.isEmpty() ? QString() : ignored.first().reason, reason);
}

// The problem column holds only the beginning of the expected message, because the test compares
// with startsWith.
void TestFeedback::unusableFeedbackFileIsRefusedWithItsReason_data()
{
    QTest::addColumn<BadFile>("bad");
    QTest::addColumn<QString>("problem");
    QTest::newRow("broken JSON names its line and column")
        << BadFile::BrokenJson
        << QStringLiteral("файл отзыва не читается: ошибка JSON (строка 1, столбец 3)");
    QTest::newRow("a file beyond the record cap is not read")
        << BadFile::Oversize << QStringLiteral("файл отзыва не читается: файл слишком большой");
    QTest::newRow("a named pipe is not waited on")
        << BadFile::Pipe << QStringLiteral("файл отзыва не читается: это не обычный файл");
    QTest::newRow("a link out of the solution folder is not followed")
        << BadFile::LinkOut << QStringLiteral("файл отзыва — ссылка за пределы папки решения");
    QTest::newRow("a file for another user is refused")
        << BadFile::OtherUser << QStringLiteral("файл отзыва для другого пользователя «Петров Пётр»");
    QTest::newRow("a file for another section is refused")
        << BadFile::OtherSection << QStringLiteral("файл отзыва к другому разделу");
    QTest::newRow("a file without a user is refused")
        << BadFile::NoUser << QStringLiteral("в файле отзыва нет");
    QTest::newRow("a file of more entries than a solution has answers is refused")
        << BadFile::TooManyEntries << QStringLiteral("в файле отзыва больше отзывов, чем бывает ответов");
}

void TestFeedback::unusableFeedbackFileIsRefusedWithItsReason()
{
    QFETCH(BadFile, bad);
    QFETCH(QString, problem);
    if (bad == BadFile::Pipe || bad == BadFile::LinkOut)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    Solution const solution
        = writeSolution(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag())), { makeCase(1) });
    // Nothing is saved before the switch, so the path is still free; QFile::link would fail if a
    // file already had that name.
    Feedback feedback = Feedback::createFor(solution);
    feedback.entries = { entryOn(solution, 0, QStringLiteral("Отзыв")) };
    QString const path = feedback.filePath();
    switch (bad) {
    case BadFile::BrokenJson:
        // Two characters, so the expected column 3 lies just behind the end of the text.
        QVERIFY(writeFile(path, "{{"));
        break;
    case BadFile::Oversize:
        QVERIFY(makeHostileFile(HostileFile::Oversize, path, MaxRecordFileSize, "{"));
        break;
    case BadFile::Pipe:
        QVERIFY(makeHostileFile(HostileFile::Pipe, path));
        break;
    // The file outside holds feedback that fits this solution, so only its place can be the cause
    // of the refusal. The braces are needed because a later case label may not jump past the
    // initialised variable.
    case BadFile::LinkOut: {
        QString const outside = m_dir.filePath(QStringLiteral("outside.kvfb"));
        QVERIFY(writeJSON(outside, feedback.toJson()).ok());
        QVERIFY(QFile::link(outside, path));
        break;
    }
    case BadFile::OtherUser:
        // The change is made after createFor and goes through the normal save, so the file differs
        // from a usable one only in its user.
        feedback.userName = QStringLiteral("Петров Пётр");
        QVERIFY(feedback.save().ok());
        break;
    case BadFile::OtherSection:
        feedback.sectionId = QUuid::createUuid();
        QVERIFY(feedback.save().ok());
        break;
    case BadFile::NoUser:
        feedback.userName.clear();
        QVERIFY(feedback.save().ok());
        break;
    case BadFile::TooManyEntries:
        // One entry is there already, so the loop ends at MaxFeedbackEntries + 1, the smallest
        // number beyond the limit.
        for (int i = 0; i < MaxFeedbackEntries; ++i)
            feedback.entries.append(feedback.entries.first());
        QVERIFY(feedback.save().ok());
        break;
    }

    FeedbackRead const read = readFeedbackFor(solution);

    QCOMPARE(read.state, FeedbackRead::Refused);
    QVERIFY2(read.problem.startsWith(problem), qPrintable(read.problem));
    // A refused file must not hand out any entries, even where its JSON could be read.
    QVERIFY(read.feedback.entries.isEmpty());
}

void TestFeedback::identityNeedsAnEnteredAnswerWithItsDocument()
{
    Solution solution = writeSolution(m_dir.filePath(QStringLiteral("identity")), { makeCase(1) });
    AnswerIdentity const identity = identityOf(solution.dir(), solution.answers.at(0));
    QVERIFY(identity.isValid());
    // SHA-256 of "<p>text 0</p>".
    QCOMPARE(identity.documentSha256,
        QString::fromLatin1(QCryptographicHash::hash("<p>text 0</p>", QCryptographicHash::Sha256).toHex()));
    // The document stays in place and only the version changes, so the lost identity can come from
    // nothing else.
    solution.answers[0].version = 5;
    QVERIFY(!identityOf(solution.dir(), solution.answers.at(0)).isValid());
}

// This overload also hands out the document's bytes and its modification time in milliseconds. The
// second answer is used, so a mix-up with the first would show as "text 0".
void TestFeedback::identityWithTheBytesHashesWhatItHandsOut()
{
    Solution solution = writeSolution(m_dir.filePath(QStringLiteral("bytes")), { makeCase(1), makeCase(2) });
    QByteArray bytes;
    qint64 changed = -1;

    AnswerIdentity const identity = identityOf(solution.dir(), solution.answers.at(1), bytes, changed);

    // Both overloads have to agree, or an identity taken with one would not match when checked
    // with the other.
    QCOMPARE(identity, identityOf(solution.dir(), solution.answers.at(1)));
    QCOMPARE(bytes, QByteArrayLiteral("<p>text 1</p>"));
    QCOMPARE(changed,
        QFileInfo(solution.dir().filePath(solution.answers.at(1).fileName))
            .lastModified()
            .toMSecsSinceEpoch());
    // A document that does not read hands out nothing.
    QVERIFY(QFile::remove(solution.dir().filePath(solution.answers.at(0).fileName)));
    QVERIFY(!identityOf(solution.dir(), solution.answers.at(0), bytes, changed).isValid());
    // The bytes are still those of the earlier call: a failure leaves them untouched, so a caller
    // must look at isValid() before using them.
    QCOMPARE(bytes, QByteArrayLiteral("<p>text 1</p>"));
}

// Nothing here uses widgets or images, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestFeedback)
#include "tst_feedback.moc"
