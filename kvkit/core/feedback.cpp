/*
 * Ties a mentor's comments to the exact text of a learner's answers and keeps them in a JSON file
 * beside the solution. An answer is identified by its case id, version and the SHA-256 of its
 * document, so an edited document no longer matches a comment on the earlier text. Reading has two
 * stages: readFeedbackFor accepts or refuses the file as a whole, then shownFeedback judges its
 * entries one by one against the documents as they lie at that moment. Its result is a snapshot,
 * out of date once an answer or document changes.
 */
#include "feedback.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "jsonfile.h"
#include "jsonint.h"
#include "jsonlist.h"
#include "recordcheck.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace {

// Reading and writing share these keys, so changing a spelling makes files already written lose
// that field when read.
QString const sectionIdKey = QStringLiteral("sectionId");
QString const userNameKey = QStringLiteral("userName");
QString const reviewsKey = QStringLiteral("reviews");
QString const caseIdKey = QStringLiteral("caseId");
QString const versionKey = QStringLiteral("version");
QString const shaKey = QStringLiteral("documentSha256");
QString const verdictKeyName = QStringLiteral("verdict");
QString const commentKey = QStringLiteral("comment");
QString const timeKey = QStringLiteral("time");
QString const reviewerKey = QStringLiteral("reviewer");

QString const passedKey = QStringLiteral("passed");
QString const notPassedKey = QStringLiteral("notPassed");
QString const feedbackSuffix = QStringLiteral(".kvfb");

// The messages down to the one on another section refuse the whole file in readFeedbackFor; the
// four after them reject a single entry in shownFeedback.
QString const unreadableFeedback = QStringLiteral("файл отзыва не читается: %1");
QString const linkLeadsOut = QStringLiteral("файл отзыва — ссылка за пределы папки решения, не прочитан");
QString const incompleteFeedback
    = QStringLiteral("в файле отзыва нет раздела \"sectionId\" или пользователя \"userName\"");
QString const tooManyEntries
    = QStringLiteral("в файле отзыва больше отзывов, чем бывает ответов в решении (не более %1)");
QString const otherUser = QStringLiteral("файл отзыва для другого пользователя «%1»");
QString const otherSection = QStringLiteral("файл отзыва к другому разделу %1");
QString const noSuchAnswer = QStringLiteral("у ученика нет введённого ответа на этот кейс");
QString const otherVersion = QStringLiteral("отзыв о другой версии ответа");
QString const otherText = QStringLiteral("текст ответа с тех пор другой");
QString const secondEntry = QStringLiteral("второй отзыв об этом ответе");

// Upper-case digits are refused because hashes are compared as plain text and toHex() yields lower
// case.
bool isSha256Hex(QString const& text)
{
    if (text.size() != 64)
        return false;
    for (QChar const c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// Why `entry` is not about `answer` (the learner's answer to its case, invalid when there is none),
// whose document in `folder` has `sha` (null when it does not read); null when it is.
QString mismatchOf(FeedbackEntry const& entry, Answer const& answer, QString const& sha)
{
    if (!answer.isFinal())
        return noSuchAnswer;
    if (entry.answer.version != answer.version)
        return otherVersion;
    // The null test is needed: Qt compares a null and an empty string as equal, so an entry
    // without a hash would otherwise match a document that could not be read.
    if (sha.isNull() || entry.answer.documentSha256 != sha)
        return otherText;
    return QString();
}

} // namespace

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return QStringLiteral("Зачтено");
    case Verdict::NotPassed:
        return QStringLiteral("Не зачтено");
    case Verdict::None:
        break;
    }
    return QString();
}

QString verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return passedKey;
    case Verdict::NotPassed:
        return notPassedKey;
    case Verdict::None:
        break;
    }
    return QString();
}

// The match is exact, so "Passed" with a capital reads as None, just like a missing verdict.
Verdict verdictFromKey(QString const& key)
{
    if (key == passedKey)
        return Verdict::Passed;
    if (key == notPassedKey)
        return Verdict::NotPassed;
    return Verdict::None;
}

bool AnswerIdentity::isValid() const
{
    return !caseId.isNull() && version == FinalVersion && isSha256Hex(documentSha256);
}

bool AnswerIdentity::operator==(AnswerIdentity const& other) const
{
    return caseId == other.caseId && version == other.version && documentSha256 == other.documentSha256;
}

// An empty document still gets a real hash, that of zero bytes, because the reader returns an
// empty but not null array for it. Only a failed read gives null.
QString documentSha256(QDir const& folder, QString const& name)
{
    QByteArray const bytes = readFileInside(folder, name, MaxDocumentFileSize);
    if (bytes.isNull())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

AnswerIdentity identityOf(QDir const& folder, Answer const& answer)
{
    if (!answer.isFinal())
        return AnswerIdentity();
    QString const sha = documentSha256(folder, answer.fileName);
    if (sha.isNull())
        return AnswerIdentity();
    return AnswerIdentity { answer.caseId, answer.version, sha };
}

AnswerIdentity identityOf(
    QDir const& folder, Answer const& answer, QByteArray& documentBytes, qint64& lastModified)
{
    if (!answer.isFinal())
        return AnswerIdentity();
    // The lookup and the read are separate steps here because readFileInside does not hand out the
    // time of last change.
    QString const path = regularFileInside(folder, answer.fileName);
    if (path.isNull())
        return AnswerIdentity();
    FileRefusal refusal = FileRefusal::None;
    // readBoundedFile stores the time as soon as the file is open, before reading it. A local
    // variable keeps the caller's value untouched when the read then fails.
    qint64 changed = -1;
    QByteArray const bytes = readBoundedFile(path, MaxDocumentFileSize, refusal, &changed);
    if (bytes.isNull())
        return AnswerIdentity();
    documentBytes = bytes;
    lastModified = changed;
    QString const sha
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return AnswerIdentity { answer.caseId, answer.version, sha };
}

// Nothing is rejected here: a missing or mistyped text field becomes empty, and a malformed id
// becomes a null one. Such entries stay in the list until shownFeedback sorts them out.
FeedbackEntry FeedbackEntry::fromJson(QJsonObject const& object)
{
    FeedbackEntry entry;
    entry.answer.caseId = QUuid(object.value(caseIdKey).toString());
    entry.answer.version = readInt(object.value(versionKey), 0);
    entry.answer.documentSha256 = object.value(shaKey).toString();
    entry.verdict = verdictFromKey(object.value(verdictKeyName).toString());
    entry.comment = object.value(commentKey).toString();
    entry.time = object.value(timeKey).toString();
    entry.reviewerName = object.value(reviewerKey).toString();
    return entry;
}

QJsonObject FeedbackEntry::toJson() const
{
    return QJsonObject {
        { caseIdKey, answer.caseId.toString() },
        { versionKey, answer.version },
        { shaKey, answer.documentSha256 },
        { verdictKeyName, verdictKey(verdict) },
        { commentKey, comment },
        { timeKey, time },
        { reviewerKey, reviewerName },
    };
}

// Drops any folder part and only the last suffix, so "a.b.kvsol" gives "a.b.kvfb".
QString Feedback::fileNameFor(QString const& solutionFileName)
{
    return QFileInfo(solutionFileName).completeBaseName() + feedbackSuffix;
}

Feedback Feedback::createFor(Solution const& solution)
{
    Feedback feedback;
    feedback.sectionId = solution.sectionId;
    feedback.userName = solution.userName;
    feedback.dirPath = solution.dirPath;
    feedback.fileName = fileNameFor(solution.fileName);
    return feedback;
}

QString Feedback::filePath() const
{
    return QDir(dirPath).filePath(fileName);
}

// The first match wins. The pointer leads into `entries` and must not be kept once that list
// changes or the Feedback is gone.
FeedbackEntry const* Feedback::entryFor(AnswerIdentity const& answer) const
{
    for (FeedbackEntry const& entry : entries)
        if (entry.answer == answer)
            return &entry;
    return nullptr;
}

QJsonObject Feedback::toJson() const
{
    return QJsonObject {
        { sectionIdKey, sectionId.toString() },
        { userNameKey, userName },
        { reviewsKey, recordsToJson(entries) },
    };
}

// All checks come before the first assignment, so a refused object leaves the record as it was. A
// missing list counts as zero entries and passes; exactly MaxFeedbackEntries passes too. The
// folder and file name are not in the object and stay as they are.
bool Feedback::readRecord(QJsonObject const& object)
{
    QUuid const id(object.value(sectionIdKey).toString());
    QString const user = object.value(userNameKey).toString();
    QJsonValue const list = object.value(reviewsKey);
    // Counted before anything is read: every element would become an entry.
    if (id.isNull() || user.isEmpty() || list.toArray().size() > MaxFeedbackEntries)
        return false;
    sectionId = id;
    userName = user;
    entries = recordsFromJson<FeedbackEntry>(list);
    return true;
}

WriteResult Feedback::save() const
{
    return writeJSON(filePath(), toJson());
}

FeedbackRead readFeedbackFor(Solution const& solution)
{
    FeedbackRead read;
    // Absent and refused files also return this feedback, without entries but with the names and
    // folder needed to save a new one.
    read.feedback = Feedback::createFor(solution);
    QFileInfo const info(read.feedback.filePath());
    // exists() follows links and is false for one that leads nowhere; the second test keeps such a
    // link from passing as "nothing sent yet".
    if (!info.exists() && !info.isSymLink())
        return read;
    // Set ahead of the checks, so every early return below reports a refusal.
    read.state = FeedbackRead::Refused;
    // The learner can write into the folder: a link may lead anywhere.
    if (info.isSymLink() && info.exists()
        && regularFileInside(solution.dir(), read.feedback.fileName).isNull()
        && !surelyLiesWithin(info.canonicalFilePath(), solution.dir().canonicalPath())) {
        // regularFileInside is also null for a link to a folder inside, so the resolved paths are
        // compared as well before this reason is given.
        read.problem = linkLeadsOut;
        return read;
    }
    QJsonObject object;
    QString problem;
    if (!readRecordForCheck(info.filePath(), object, problem)) {
        read.problem = unreadableFeedback.arg(problem);
        return read;
    }
    // readRecord checks this too but only answers false. Counting here first gives the case its
    // own message and leaves a missing section id or user name as the only cause of the failure
    // below.
    if (object.value(reviewsKey).toArray().size() > MaxFeedbackEntries) {
        read.problem = tooManyEntries.arg(MaxFeedbackEntries);
        return read;
    }
    // Filled as a copy, so that entries meant for another user or section never reach the caller.
    Feedback held = read.feedback;
    if (!held.readRecord(object)) {
        read.problem = incompleteFeedback;
        return read;
    }
    if (held.userName != solution.userName) {
        read.problem = otherUser.arg(held.userName);
        return read;
    }
    if (held.sectionId != solution.sectionId) {
        read.problem = otherSection.arg(held.sectionId.toString());
        return read;
    }
    read.state = FeedbackRead::Read;
    read.feedback = held;
    return read;
}

QList<FeedbackEntry> shownFeedback(
    Solution const& solution, Feedback const& feedback, QList<IgnoredFeedback>* ignored)
{
    QHash<QUuid, int> const indexes = firstAnswerIndexes(solution.answers);
    // Each document is hashed once, however many entries name its case.
    QHash<QUuid, QString> shaOfCase;
    // Holds the cases that already have a shown entry. Rejected entries are not recorded: if the
    // first entry on a case has an old hash and the second the current one, the first is ignored
    // and the second shown; a third equal to the second is then ignored as a repeat.
    QHash<QUuid, int> shownOfCase;
    QList<FeedbackEntry> shown;
    for (FeedbackEntry const& entry : feedback.entries) {
        int const index = indexes.value(entry.answer.caseId, -1);
        Answer const answer = index < 0 ? Answer() : solution.answers.at(index);
        // A null hash is stored as well, and contains() finds it, so an unreadable document is not
        // tried again for each entry.
        if (answer.isFinal() && !shaOfCase.contains(answer.caseId))
            shaOfCase.insert(answer.caseId, documentSha256(solution.dir(), answer.fileName));
        QString reason = mismatchOf(entry, answer, shaOfCase.value(answer.caseId));
        if (reason.isNull() && shownOfCase.contains(answer.caseId))
            reason = secondEntry;
        if (!reason.isNull()) {
            if (ignored != nullptr)
                ignored->append({ entry, reason });
            continue;
        }
        shownOfCase.insert(answer.caseId, index);
        shown.append(entry);
    }
    // Entries come in file order: with answers A, B and entries B, A the result is A, B. A case
    // occurs at most once in `shown`, so it does not matter that std::sort may reorder equal
    // elements.
    std::sort(shown.begin(), shown.end(), [&indexes](FeedbackEntry const& a, FeedbackEntry const& b) {
        return indexes.value(a.answer.caseId) < indexes.value(b.answer.caseId);
    });
    return shown;
}
