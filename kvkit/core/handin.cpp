/*
 * Describes a solution by its user, section and answers, with the size and SHA-256 of each
 * document, and later compares such a description with a solution. Packing copies the solution
 * folder to a temporary one, describes that copy, writes the description into it as JSON and
 * compresses the result. Describing and comparing measure documents the same way, so an unchanged
 * file gives equal values. A failed description comes back as an empty manifest, which isValid
 * turns down.
 */
#include "handin.h"

#include "archive.h"
#include "boundedfile.h"
#include "fileutils.h"
#include "jsonfile.h"
#include "jsonint.h"
#include "kvkit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

namespace {

QString const userNameKey = QStringLiteral("userName");
QString const sectionIdKey = QStringLiteral("sectionId");
QString const sectionNameKey = QStringLiteral("sectionName");
QString const programVersionKey = QStringLiteral("programVersion");
QString const writtenAtKey = QStringLiteral("writtenAt");
QString const answersKey = QStringLiteral("answers");
QString const caseIdKey = QStringLiteral("caseId");
QString const versionKey = QStringLiteral("version");
QString const fileNameKey = QStringLiteral("fileName");
QString const sizeKey = QStringLiteral("size");
QString const sha256Key = QStringLiteral("sha256");

QString const otherUser = QStringLiteral("в описи другой пользователь: «%1»");
QString const otherSection = QStringLiteral("в описи другой раздел: %1");
QString const answerNotListed = QStringLiteral("ответа на кейс %1 нет в описи");
QString const answerMissing = QStringLiteral("в описи есть ответ на кейс %1, которого нет в решении");
QString const otherVersion = QStringLiteral("ответ на кейс %1: в описи версия %2, в решении %3");
// Filled by a single arg call with three strings: chained calls would take a "%3" inside a file
// name for a placeholder.
QString const otherDocumentName = QStringLiteral("ответ на кейс %1: в описи документ «%2», в решении «%3»");
QString const documentChanged = QStringLiteral("документ «%1» не совпадает с описью");
QString const documentUnreadable = QStringLiteral("документ «%1» не читается");

qint64 const hashChunkSize = 64 * 1024;

// The size and digest of a file, or false when it cannot be read whole. Read in pieces, so only
// its kind matters, not its size.
bool measure(QString const& path, qint64& size, QByteArray& sha256)
{
    QFile file;
    if (!openBoundedFile(path, AnyFileSize, file).isOpen())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Counted from the bytes read, not asked of the file system, so the size and the digest
    // describe the same bytes. After a failure it may hold a partial count.
    size = 0;
    for (;;) {
        QByteArray const chunk = file.read(hashChunkSize);
        // An empty chunk means either the end of the file or a read error; the error check after
        // the loop tells them apart.
        if (chunk.isEmpty())
            break;
        size += chunk.size();
        hash.addData(chunk);
    }
    if (file.error() != QFileDevice::NoError)
        return false;
    sha256 = hash.result();
    return true;
}

// The first listed answer to each case.
QHash<QUuid, HandInAnswer const*> listedByCase(QList<HandInAnswer> const& answers)
{
    QHash<QUuid, HandInAnswer const*> listed;
    // Goes backwards because insert replaces the earlier value: with versions 1 and 2 listed for
    // one case, 2 goes in first and 1 then takes its place. The pointers lead into `answers`,
    // which must outlive the hash and stay unmodified while it is used.
    for (auto it = answers.crbegin(); it != answers.crend(); ++it)
        listed.insert(it->caseId, &*it);
    return listed;
}

QString mismatchOfDocument(Solution const& solution, HandInAnswer const& listed)
{
    qint64 size = 0;
    QByteArray sha256;
    if (!measure(pathInside(solution.dir(), listed.fileName), size, sha256))
        return documentUnreadable.arg(listed.fileName);
    // A null string means the document agrees; the caller tests isNull for that.
    return size == listed.size && sha256 == listed.sha256 ? QString() : documentChanged.arg(listed.fileName);
}

} // namespace

ExtractLimits handInLimits()
{
    ExtractLimits limits;
    limits.totalBytes = 64 * 1024 * 1024;
    // The solution file, its manifest and a document per answer.
    limits.entries = MaxSolutionAnswers + 2;
    return limits;
}

QString handInManifestFileName()
{
    return QStringLiteral("manifest.kvhandin");
}

HandInManifest HandInManifest::describe(Solution const& solution, QString const& sectionName)
{
    HandInManifest manifest;
    manifest.userName = solution.userName;
    manifest.sectionId = solution.sectionId;
    manifest.sectionName = sectionName;
    manifest.programVersion = getVersion();
    manifest.writtenAt = QDateTime::currentDateTimeUtc();
    for (Answer const& answer : solution.answers) {
        HandInAnswer listed { answer.caseId, answer.version, answer.fileName, 0, QByteArray() };
        // One unreadable document voids the whole manifest, not just its own entry: the
        // default-constructed one has no user name and a null section id, so isValid is false for
        // it.
        if (!measure(pathInside(solution.dir(), answer.fileName), listed.size, listed.sha256))
            return HandInManifest();
        manifest.answers.append(listed);
    }
    return manifest;
}

HandInManifest HandInManifest::fromJson(QJsonObject const& object)
{
    HandInManifest manifest;
    manifest.userName = object.value(userNameKey).toString();
    manifest.sectionId = QUuid(object.value(sectionIdKey).toString());
    manifest.sectionName = object.value(sectionNameKey).toString();
    manifest.programVersion = object.value(programVersionKey).toString();
    manifest.writtenAt = QDateTime::fromString(object.value(writtenAtKey).toString(), Qt::ISODate);
    for (QJsonValue const& element : object.value(answersKey).toArray()) {
        QJsonObject const entry = element.toObject();
        // Bad values are kept rather than refused. A size that is missing or no number becomes -1,
        // which no measured size equals, so mismatches reports that document as changed once its
        // version and name agree.
        manifest.answers.append(HandInAnswer {
            QUuid(entry.value(caseIdKey).toString()),
            readInt(entry.value(versionKey), -1),
            entry.value(fileNameKey).toString(),
            static_cast<qint64>(entry.value(sizeKey).toDouble(-1)),
            QByteArray::fromHex(entry.value(sha256Key).toString().toLatin1()),
        });
    }
    return manifest;
}

QJsonObject HandInManifest::toJson() const
{
    // Sizes are written as doubles, which hold whole numbers exactly up to 2^53.
    QJsonArray array;
    for (HandInAnswer const& listed : answers)
        array.append(QJsonObject {
            { caseIdKey, listed.caseId.toString() },
            { versionKey, listed.version },
            { fileNameKey, listed.fileName },
            { sizeKey, static_cast<double>(listed.size) },
            { sha256Key, QString::fromLatin1(listed.sha256.toHex()) },
        });
    // Qt::ISODate leaves out milliseconds, so a time of 10:15:30.750 is read back as 10:15:30.
    return QJsonObject {
        { userNameKey, userName },
        { sectionIdKey, sectionId.toString() },
        { sectionNameKey, sectionName },
        { programVersionKey, programVersion },
        { writtenAtKey, writtenAt.toUTC().toString(Qt::ISODate) },
        { answersKey, array },
    };
}

bool HandInManifest::isValid() const
{
    // A manifest without answers is valid, as for a solution that has none yet.
    return !userName.isEmpty() && !sectionId.isNull();
}

QStringList HandInManifest::mismatches(Solution const& solution) const
{
    QStringList found;
    if (solution.userName != userName)
        found.append(otherUser.arg(userName));
    if (solution.sectionId != sectionId)
        found.append(otherSection.arg(sectionId.toString()));
    QHash<QUuid, HandInAnswer const*> const listedAnswers = listedByCase(answers);
    QSet<QUuid> held;
    for (Answer const& answer : solution.answers) {
        held.insert(answer.caseId);
        QString const caseId = answer.caseId.toString();
        HandInAnswer const* const listed = listedAnswers.value(answer.caseId);
        // Each answer yields at most one text, for the first difference found. The document is
        // read last, when version and file name already agree, so an answer at version 3 listed as
        // 2 costs no disk access.
        if (listed == nullptr)
            found.append(answerNotListed.arg(caseId));
        else if (listed->version != answer.version)
            found.append(otherVersion.arg(caseId).arg(listed->version).arg(answer.version));
        else if (listed->fileName != answer.fileName)
            found.append(otherDocumentName.arg(caseId, listed->fileName, answer.fileName));
        else if (QString const mismatch = mismatchOfDocument(solution, *listed); !mismatch.isNull())
            found.append(mismatch);
    }
    // Walks the list and not the hash, so texts keep the manifest's order and a case listed twice
    // but not held is reported twice.
    for (HandInAnswer const& listed : answers)
        if (!held.contains(listed.caseId))
            found.append(answerMissing.arg(listed.caseId.toString()));
    return found;
}

bool packHandIn(Solution const& solution, QString const& sectionName, QString const& zipFile,
    QStringList const& skippedNames)
{
    // The copy is packed, so compress cannot see that the archive would replace what it packs.
    if (archiveTargetIsInside(zipFile, solution.dirPath))
        return false;
    // The archive's contents are staged, so that the manifest never lands in the solution folder.
    QTemporaryDir staging;
    // copyDir takes visible entries, so hidden files do not reach the archive. The temporary
    // folder is removed when `staging` goes out of scope, on failure as well as on success.
    if (!staging.isValid() || !copyDir(solution.dirPath, staging.path()))
        return false;
    QString const manifestPath = pathInside(QDir(staging.path()), handInManifestFileName());
    // A document of that name would be overwritten by the manifest, or the manifest by it.
    if (manifestPath.isNull() || QFileInfo::exists(manifestPath))
        return false;
    // The answers stay the same and just the folder differs, so the digests are taken from the
    // copy that gets packed, even if the solution folder changes meanwhile.
    Solution staged = solution;
    staged.dirPath = staging.path();
    HandInManifest const manifest = HandInManifest::describe(staged, sectionName);
    // The validity check stops the packing when a document could not be measured, and also when
    // the solution has no user name or section id.
    if (!manifest.isValid() || !writeJSON(manifestPath, manifest.toJson()))
        return false;
    // Comes last, so a failure in staging or describing returns before compress is given
    // `zipFile`.
    return compress(staging.path(), zipFile, skippedNames);
}
