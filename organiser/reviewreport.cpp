/*
 * Joins the review store to the report's rows. The store is first turned into hash tables keyed by
 * learner, section and case; each row with work then looks up reviews of its final answers and
 * counts their verdicts. Separately, the feedback files in the shared folder are compared with
 * what the store recorded as sent, and differences are added to the report's notes. The counts
 * come from the store alone, so an edited feedback file cannot alter them.
 */
#include "reviewreport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

QString const differsFromStore
    = QStringLiteral("файл отзыва не совпадает с отзывами, которые отправил наставник (его мог изменить "
                     "не наставник); в отчёте учтены отзывы из хранилища отзывов");

// Each answer's comment as the learner's feedback file should hold it, for comparison.
QString entryKey(AnswerIdentity const& answer, Verdict verdict, QString const& comment)
{
    return answer.caseId.toString() + QLatin1Char('\n') + QString::number(answer.version) + QLatin1Char('\n')
        + answer.documentSha256 + QLatin1Char('\n') + verdictKey(verdict) + QLatin1Char('\n') + comment;
}

// The id is the last part and holds no line break, so two different pairs of name and section
// cannot give the same key.
QString learnerKey(QString const& userName, QUuid const& sectionId)
{
    return userName + QLatin1Char('\n') + sectionId.toString();
}

QString caseKey(QString const& userName, QUuid const& sectionId, QUuid const& caseId)
{
    return learnerKey(userName, sectionId) + QLatin1Char('\n') + caseId.toString();
}

// The store's entries, looked up in one step each: the report asks for every learner and case,
// and hashes an answer's document only when the store holds a review of that case.
struct StoreIndex {
    // Keeps pointers to the store's entries, so the store must outlive the index and stay
    // unchanged while it is in use.
    explicit StoreIndex(ReviewStore const& store)
    {
        for (ReviewEntry const& entry : store.entries()) {
            // While an entry is in conflict it counts neither as a review nor as something sent.
            if (entry.conflict)
                continue;
            if (!entry.isBlank())
                reviewsOfCase[caseKey(entry.userName, entry.sectionId, entry.review.answer.caseId)].append(
                    &entry);
            // Tested apart from isBlank: this compares the verdict and comment as they were sent,
            // which can differ from the review as it now stands. Entries sent with no verdict and
            // only white space as comment are left out.
            if (entry.sent && (entry.sentVerdict != Verdict::None || !entry.sentComment.trimmed().isEmpty()))
                sentOfLearner[learnerKey(entry.userName, entry.sectionId)].insert(
                    entryKey(entry.review.answer, entry.sentVerdict, entry.sentComment));
        }
    }

    QHash<QString, QList<ReviewEntry const*>> reviewsOfCase;
    QHash<QString, QSet<QString>> sentOfLearner;
};

// A set, so neither the order of the entries in the file nor a repeated entry makes a difference.
QSet<QString> fileKeys(Feedback const& feedback)
{
    QSet<QString> keys;
    for (FeedbackEntry const& entry : feedback.entries)
        keys.insert(entryKey(entry.answer, entry.verdict, entry.comment));
    return keys;
}

// The review of the answer whose identity `identity` is, among `candidates`; null when none.
ReviewEntry const* reviewOf(QList<ReviewEntry const*> const& candidates, AnswerIdentity const& identity)
{
    for (ReviewEntry const* entry : candidates)
        if (entry->review.answer == identity)
            return entry;
    return nullptr;
}

// Adds to the row's counters without resetting them, so it must run once per row; a second run
// would double the verdicts.
void countReviews(ReportRow& row, Section const& section, StoreIndex const& index)
{
    LearnerWork const& work = *row.work;
    for (Case const& c : section.cases) {
        Answer const answer = work.answerTo(c.id);
        auto const candidates = index.reviewsOfCase.constFind(caseKey(row.userName, section.id, c.id));
        // The end check must come before `candidates` is dereferenced below.
        if (!answer.isFinal() || candidates == index.reviewsOfCase.constEnd())
            continue;
        ReviewEntry const* const entry
            = reviewOf(*candidates, identityOf(QDir(work.documentFolder(c.id)), answer));
        if (entry == nullptr)
            continue;
        // A review with neither verdict is still listed: three reviews, one passed and one not
        // passed, show as 3, 1 and 1, so the first column need not equal the sum of the others.
        row.reviews.insert(c.id, entry->review);
        if (entry->review.verdict == Verdict::Passed)
            ++row.passed;
        else if (entry->review.verdict == Verdict::NotPassed)
            ++row.notPassed;
    }
}

bool liesInShared(QString const& filePath, QString const& sharedFolder)
{
    QString const root = QDir::cleanPath(sharedFolder);
    // The added slash keeps a sibling out: with the root "/work/shared", the file
    // "/work/shared2/a" does not match. An empty shared folder matches nothing.
    return !root.isEmpty() && QDir::cleanPath(filePath).startsWith(root + QLatin1Char('/'));
}

void noteFeedbackFiles(
    Report& report, LearnerWork const& work, StoreIndex const& index, QString const& sharedFolder)
{
    for (QString const& solutionFile : work.solutionFiles) {
        if (!liesInShared(solutionFile, sharedFolder))
            continue;
        // readFeedbackFor works from a solution header, so one is made for the folder and name of
        // this very file; a learner's work can span several solution files.
        Solution solution = work.answers.cloneHeader(QFileInfo(solutionFile).path());
        solution.fileName = QFileInfo(solutionFile).fileName();
        FeedbackRead const read = readFeedbackFor(solution);
        if (read.state == FeedbackRead::Refused)
            report.notes.append({ read.feedback.filePath(), read.problem });
        else if (read.state == FeedbackRead::Read
            && fileKeys(read.feedback)
                != index.sentOfLearner.value(learnerKey(work.userName, work.sectionId)))
            report.notes.append({ read.feedback.filePath(), differsFromStore });
    }
}

} // namespace

void addReviews(Report& report, ReviewStore const& store, QString const& sharedFolder)
{
    StoreIndex const index(store);
    // Keyed by address, which relies on rows of the same learner and section pointing to the same
    // LearnerWork.
    QSet<LearnerWork const*> noted;
    for (ReportRow& row : report.rows) {
        // A row without work keeps its review counts as they were built.
        if (row.work == nullptr)
            continue;
        countReviews(row, report.sections.at(row.sectionIndex), index);
        // A learner in two groups has two rows but one folder.
        if (!noted.contains(row.work)) {
            noted.insert(row.work);
            noteFeedbackFiles(report, *row.work, index, sharedFolder);
        }
    }
}

QStringList reviewColumns()
{
    return { QStringLiteral("Отзывов"), QStringLiteral("Зачтено"), QStringLiteral("Не зачтено") };
}

// Must give as many values as reviewColumns, in the same order, because the table pads both with
// the same widths.
QStringList reviewFields(ReportRow const& row)
{
    return { QString::number(row.reviews.size()), QString::number(row.passed),
        QString::number(row.notPassed) };
}
