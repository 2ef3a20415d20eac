#include "reviewreport.h"

#include <QDir>
#include <QFileInfo>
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

QSet<QString> sentKeys(ReviewStore const& store, QString const& userName, QUuid const& sectionId)
{
    QSet<QString> keys;
    for (ReviewEntry const& entry : store.entries()) {
        if (entry.conflict || !entry.sent || entry.userName != userName || entry.sectionId != sectionId)
            continue;
        if (entry.sentVerdict != Verdict::None || !entry.sentComment.trimmed().isEmpty())
            keys.insert(entryKey(entry.review.answer, entry.sentVerdict, entry.sentComment));
    }
    return keys;
}

QSet<QString> fileKeys(Feedback const& feedback)
{
    QSet<QString> keys;
    for (FeedbackEntry const& entry : feedback.entries)
        keys.insert(entryKey(entry.answer, entry.verdict, entry.comment));
    return keys;
}

void countReviews(ReportRow& row, Section const& section, ReviewStore const& store)
{
    LearnerWork const& work = *row.work;
    for (Case const& c : section.cases) {
        Answer const answer = work.answerTo(c.id);
        if (!answer.isFinal())
            continue;
        AnswerIdentity const identity = identityOf(QDir(work.documentFolder(c.id)), answer);
        ReviewEntry const* const entry
            = identity.isValid() ? store.find(row.userName, section.id, identity) : nullptr;
        if (entry == nullptr || entry->isBlank())
            continue;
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
    return !root.isEmpty() && QDir::cleanPath(filePath).startsWith(root + QLatin1Char('/'));
}

void noteFeedbackFiles(
    Report& report, LearnerWork const& work, ReviewStore const& store, QString const& sharedFolder)
{
    for (QString const& solutionFile : work.solutionFiles) {
        if (!liesInShared(solutionFile, sharedFolder))
            continue;
        Solution solution = work.answers.cloneHeader(QFileInfo(solutionFile).path());
        solution.fileName = QFileInfo(solutionFile).fileName();
        FeedbackRead const read = readFeedbackFor(solution);
        if (read.state == FeedbackRead::Refused)
            report.notes.append({ read.feedback.filePath(), read.problem });
        else if (read.state == FeedbackRead::Read
            && fileKeys(read.feedback) != sentKeys(store, work.userName, work.sectionId))
            report.notes.append({ read.feedback.filePath(), differsFromStore });
    }
}

} // namespace

void addReviews(Report& report, ReviewStore const& store, QString const& sharedFolder)
{
    QSet<LearnerWork const*> noted;
    for (ReportRow& row : report.rows) {
        if (row.work == nullptr)
            continue;
        countReviews(row, report.sections.at(row.sectionIndex), store);
        // A learner in two groups has two rows but one folder.
        if (!noted.contains(row.work)) {
            noted.insert(row.work);
            noteFeedbackFiles(report, *row.work, store, sharedFolder);
        }
    }
}

QStringList reviewColumns()
{
    return { QStringLiteral("Отзывов"), QStringLiteral("Зачтено"), QStringLiteral("Не зачтено") };
}

QStringList reviewFields(ReportRow const& row)
{
    return { QString::number(row.reviews.size()), QString::number(row.passed),
        QString::number(row.notPassed) };
}
