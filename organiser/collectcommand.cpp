/*
 * Turns a list of archives and folders into solutions filed under one target folder, a subfolder
 * per user, and reports a line per archive plus totals. Each archive is checked, unpacked into a
 * temporary folder, read as a solution, compared with its manifest if it has one, and then either
 * filed as new or merged over the solution already held for that user and section. The checks run
 * before the filing, so a refusal by them leaves the collected solutions untouched. A refusal
 * concerns one archive and does not stop the rest. The modification time of a collected solution
 * file is shared state: later archives are compared with it.
 */
#include "collectcommand.h"

#include "archive.h"
#include "console.h"
#include "enteredconflict.h"
#include "fileutils.h"
#include "handin.h"
#include "listing.h"
#include "recordcheck.h"
#include "solution.h"
#include "validators.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString const noInto = QStringLiteral("Папку для сбора не удалось создать: %1");
QString const noInput = QStringLiteral("Не найдено: %1");
QString const resultLine = QStringLiteral("%1: %2");
QString const newHandIn = QStringLiteral("новый: «%1», раздел «%2», ответов: %3");
QString const alreadyCollected = QStringLiteral("уже собран: «%1», раздел «%2», ничего не изменено");
QString const newerTaken = QStringLiteral("взяты более новые ответы: «%1», раздел «%2», ответов взято: %3");
QString const enteredDiffer = QStringLiteral(
    "введённые ответы разошлись с уже собранными: «%1», раздел «%2»; сохранены оба текста: %3");
QString const incomingInPlace
    = QStringLiteral("«%1»: на месте — текст из архива (он новее), прежний — рядом: «%2»");
QString const heldInPlace
    = QStringLiteral("«%1»: на месте — прежний текст (он новее), текст из архива — рядом: «%2»");
QString const heldInPlaceUntimed = QStringLiteral(
    "«%1»: на месте — прежний текст (у архива нет описи со временем), текст из архива — рядом: «%2»");
QString const othersTaken = QStringLiteral("; взяты более новые ответы: %1");
QString const refused = QStringLiteral("отказано: %1");
QString const withoutManifest = QStringLiteral(" (без описи: архив из прежней версии программы, не сверен)");
QString const summary
    = QStringLiteral("Архивов: %1, новых: %2, уже собранных: %3, обновлённых: %4, отказано: %5.");

QString const unreadableArchive = QStringLiteral("архив не читается");
QString const emptyArchive = QStringLiteral("архив пуст");
QString const unsafeEntry = QStringLiteral("элемент «%1» ведёт за пределы папки или является ссылкой");
QString const tooLargeArchive = QStringLiteral("архив распаковывается в слишком много данных");
QString const archiveNotAFile = QStringLiteral("это не обычный файл, а канал, устройство или ссылка на них");
QString const tooLargeArchiveFile = QStringLiteral("архив слишком большой (больше %1 МБ)");
QString const notUnpacked = QStringLiteral("архив не распаковывается");
QString const noSolutionFile = QStringLiteral("в архиве нет файла решения (*.kvsol)");
QString const severalSolutionFiles = QStringLiteral("в архиве несколько файлов решения");
QString const solutionUnreadable = QStringLiteral("файл решения: %1");
QString const incompleteSolution = QStringLiteral("в файле решения нет раздела или пользователя");
QString const tooManyAnswers
    = QStringLiteral("в файле решения больше ответов, чем бывает кейсов в разделе (не более %1)");
QString const badUserName = QStringLiteral("имя пользователя «%1» не может стать именем папки");
QString const manifestUnreadable = QStringLiteral("опись: %1");
QString const manifestMismatch = QStringLiteral("документы не совпадают с описью: %1");
QString const documentMissing = QStringLiteral("нет документа ответа «%1»");
QString const documentShared
    = QStringLiteral("в файле решения два ответа называют один документ или ответ называет сам файл решения");
QString const documentOfAnotherCase
    = QStringLiteral("документ «%1» принадлежит уже собранному ответу на другой кейс");
QString const writeFailed = QStringLiteral("не удалось записать в папку сбора");

// The values double as indexes into the four counters of runCollect, so a new outcome needs a
// larger array there and a place in the summary.
enum class Outcome { New, AlreadyCollected, NewerTaken, Refused };

// What became of one archive: the outcome to count and the text to print after its path. A default
// result is a refusal, so an outcome that was never set cannot be counted as collected.
struct Result {
    Outcome outcome = Outcome::Refused;
    QString text;
};

Result refusal(QString const& reason)
{
    return { Outcome::Refused, refused.arg(reason) };
}

// Words the reason for a failed check. The entry name is used for UnsafeEntry alone. There is no
// default branch, which lets the compiler point out a check value added later; Safe falls through
// to the null string.
QString archiveProblem(ArchiveCheck check, QString const& entryName)
{
    switch (check) {
    case ArchiveCheck::Unreadable:
        return unreadableArchive;
    case ArchiveCheck::Empty:
        return emptyArchive;
    case ArchiveCheck::UnsafeEntry:
        return unsafeEntry.arg(entryName);
    case ArchiveCheck::TooLarge:
        return tooLargeArchive;
    case ArchiveCheck::NotAFile:
        return archiveNotAFile;
    case ArchiveCheck::FileTooLarge:
        // Whole-number division rounds down: a limit of 5767168 bytes, 5.5 MB, would be shown as
        // 5.
        return tooLargeArchiveFile.arg(handInLimits().archiveBytes() / (1024 * 1024));
    case ArchiveCheck::Safe:
        break;
    }
    return QString();
}

// The "*.zip" entries of `folder` that are no folders, in name order: pipes and devices too, so
// that they are refused by name rather than passed over.
QFileInfoList zipEntriesOf(QString const& folder)
{
    return QDir(folder).entryInfoList({ QStringLiteral("*.zip") }, QDir::Files | QDir::System, nameOrder());
}

// The archives named on the command line, folders replaced by the "*.zip" files below them.
// Whatever is there and no folder is taken as an archive, to be refused with the reason.
QStringList archivesOf(QStringList const& inputs, QStringList& missing)
{
    // Keeps the order of the inputs and does not remove duplicates: an archive named directly and
    // found again through its folder is collected and counted twice.
    QStringList archives;
    for (QString const& input : inputs) {
        QFileInfo const info(input);
        if (info.isDir()) {
            walkFolders(info.absoluteFilePath(), [&archives](QString const& folder) {
                for (QFileInfo const& file : zipEntriesOf(folder))
                    archives.append(file.absoluteFilePath());
            });
        } else if (info.exists()) {
            archives.append(info.absoluteFilePath());
        } else {
            // Kept as typed rather than made absolute, so the error shows the user their own
            // argument.
            missing.append(input);
        }
    }
    return archives;
}

// The collected solution of that user and section in the user's folder, or an invalid one.
Solution collectedSolution(QString const& userFolder, Solution const& incoming)
{
    // The section and the user must both match, while the file name plays no part: a hand-in whose
    // solution file was renamed still finds its earlier copy. The first match wins.
    for (Solution const& held : Solution::findAll(userFolder))
        if (held.sectionId == incoming.sectionId && held.userName == incoming.userName)
            return held;
    return Solution();
}

// The documents are moved into the collection as they were unpacked, not written again through a
// synced save each: one flush of the collection's disk at the end puts them all there.
void flushToDisk(QString const& folder)
{
#ifdef Q_OS_LINUX
    // The descriptor only tells syncfs which file system to flush; all pending writes of that file
    // system go out, not just those of this folder. A folder that cannot be opened skips the flush
    // silently, and the exit status does not change.
    int const fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
#else
    Q_UNUSED(folder)
#endif
}

// Files archives one at a time into a single target folder. It remembers nothing between calls but
// the path: what was collected before is looked up on disk each time, so a second archive of the
// same user and section meets the result of the first.
class Collector {
public:
    explicit Collector(QString const& into)
        : m_into(into)
    {
    }

    Result collect(QString const& archive)
    {
        // The staging folder lies inside the target so that both are on one file system and
        // documents can be moved by renaming instead of copying. It is deleted when this method
        // returns, whichever return is taken.
        QTemporaryDir staging(QDir(m_into).absoluteFilePath(QStringLiteral(".collect-XXXXXX")));
        if (!staging.isValid())
            return refusal(writeFailed);
        QString entryName;
        // The check must pass before anything is unpacked; extract gets the same limits again.
        ArchiveCheck const check = checkArchive(archive, staging.path(), handInLimits(), &entryName);
        if (check != ArchiveCheck::Safe)
            return refusal(archiveProblem(check, entryName));
        if (!extract(archive, staging.path(), handInLimits()))
            return refusal(notUnpacked);
        // The staging folder has to outlive this call, since the documents are moved out of it
        // while filing.
        return collectUnpacked(staging.path());
    }

private:
    // Goes from the cheap structural checks to the manifest and only then calls file, the first
    // step that touches the collection. Keep new checks above that call.
    Result collectUnpacked(QString const& folder)
    {
        // Exactly one solution file is accepted: with two there would be no telling which one the
        // documents belong to.
        QFileInfoList const files = filesInNameOrder(QDir(folder), QStringLiteral("*.kvsol"));
        if (files.isEmpty())
            return refusal(noSolutionFile);
        if (files.size() > 1)
            return refusal(severalSolutionFiles);
        QJsonObject object;
        QString problem;
        if (!readRecordForCheck(files.first().absoluteFilePath(), object, problem))
            return refusal(solutionUnreadable.arg(problem));
        Solution incoming;
        incoming.dirPath = folder;
        incoming.fileName = files.first().fileName();
        SolutionRecord const record = incoming.readRecord(object);
        if (record == SolutionRecord::TooManyAnswers)
            return refusal(tooManyAnswers.arg(MaxSolutionAnswers));
        if (record != SolutionRecord::Read)
            return refusal(incompleteSolution);
        // The user name comes from the archive and becomes a folder name below the target, so it
        // is refused here before any path is built from it.
        if (!isPlainFolderName(incoming.userName))
            return refusal(badUserName.arg(incoming.userName));
        for (Answer const& answer : qAsConst(incoming.answers))
            if (!incoming.documentFileStands(answer))
                return refusal(documentMissing.arg(answer.fileName));
        if (!incoming.ownsItsDocuments())
            return refusal(documentShared);

        // The name shown for the section unless the manifest gives one. baseName stops at the
        // first dot, so "loops.v2.kvsol" gives "loops".
        QString sectionName = QFileInfo(incoming.fileName).baseName();
        QString note;
        QDateTime writtenAt;
        QString const manifestPath = QDir(folder).absoluteFilePath(handInManifestFileName());
        // The manifest is optional. Without it writtenAt stays invalid, which later means that the
        // incoming answers never count as newer and no file time is stamped.
        if (QFileInfo::exists(manifestPath)) {
            if (!readRecordForCheck(manifestPath, object, problem))
                return refusal(manifestUnreadable.arg(problem));
            HandInManifest const manifest = HandInManifest::fromJson(object);
            QStringList const mismatches = manifest.mismatches(incoming);
            if (!mismatches.isEmpty())
                return refusal(manifestMismatch.arg(mismatches.join(QStringLiteral("; "))));
            if (!manifest.sectionName.isEmpty())
                sectionName = manifest.sectionName;
            writtenAt = manifest.writtenAt;
        } else {
            note = withoutManifest;
        }
        Result result = file(incoming, sectionName, writtenAt);
        // A refusal already gives its reason, so the remark about the absent manifest goes only
        // with archives that were accepted.
        if (result.outcome != Outcome::Refused)
            result.text += note;
        return result;
    }

    Result file(Solution const& incoming, QString const& sectionName, QDateTime const& writtenAt)
    {
        // A null path means the name would not stay inside the target.
        QString const userFolder = pathInside(QDir(m_into), incoming.userName);
        if (userFolder.isNull() || !QDir().mkpath(userFolder))
            return refusal(writeFailed);
        Solution held = collectedSolution(userFolder, incoming);
        if (held.isValid())
            return fileOver(held, incoming, sectionName, writtenAt);
        QString const folder = getNewDir(userFolder, QFileInfo(incoming.fileName).baseName());
        if (folder.isEmpty())
            return refusal(writeFailed);
        Solution collected = incoming.cloneHeader(folder);
        // The unpacked hand-in is thrown away: its documents are moved, not written a second time.
        if (!collected.merge(incoming, DocumentTransfer::Move)) {
            // The folder was made just now and holds only what this merge wrote.
            QDir(folder).removeRecursively();
            return refusal(writeFailed);
        }
        // Stamped after the merge, because writing the solution file again would reset its time.
        stampHandInTime(collected, writtenAt);
        return { Outcome::New, newHandIn.arg(incoming.userName, sectionName).arg(collected.answers.size()) };
    }

    Result fileOver(
        Solution& held, Solution const& incoming, QString const& sectionName, QDateTime const& writtenAt)
    {
        // A merge would leave such an answer out; the archive is broken and said to be.
        QString const foreign = held.documentOfAnotherCase(incoming);
        if (!foreign.isNull())
            return refusal(documentOfAnotherCase.arg(foreign));
        // The held solution file bears the time of the hand-in it was collected from.
        QDateTime const heldTime = QFileInfo(held.dir().absoluteFilePath(held.fileName)).lastModified();
        // Equal times leave the held text in place, as does an invalid writtenAt. With a held time
        // of 10:00, a hand-in of 10:00 is not newer and one of 10:01 is. After the merge the later
        // of the two times is stamped, so the next archive is compared with the newest hand-in
        // rather than with the moment of collecting.
        bool const incomingIsNewer = writtenAt.isValid() && writtenAt > heldTime;
        QList<EnteredConflict> conflicts = findEnteredConflicts(held, incoming, incomingIsNewer);
        // Each conflict counts once as a text to keep beside.
        int const taken = held.answersToTakeFrom(incoming) - conflicts.size();
        // With five answers to take, two of them conflicts, taken is 3. Zero and no conflicts
        // means there is nothing to write, and the method returns before changing the collection.
        // Zero with conflicts must go on, since both texts have to be kept.
        if (taken <= 0 && conflicts.isEmpty())
            return { Outcome::AlreadyCollected, alreadyCollected.arg(incoming.userName, sectionName) };
        // The order matters: the newer texts are put in place first, then the merge brings in the
        // rest. If the first step fails, the merge is not attempted.
        if (!putNewerInPlace(held, incoming, conflicts) || !held.merge(incoming, DocumentTransfer::Move))
            return refusal(writeFailed);
        // Without a manifest the time of the taken answers is unknown: the collect's own stays.
        if (writtenAt.isValid())
            stampHandInTime(held, incomingIsNewer ? writtenAt : heldTime);
        if (conflicts.isEmpty())
            return { Outcome::NewerTaken, newerTaken.arg(incoming.userName, sectionName).arg(taken) };
        // Runs after the merge, when the texts kept beside exist, and supplies the keptBeside
        // names that conflictTexts prints.
        findKeptBeside(held, conflicts);
        QString text
            = enteredDiffer.arg(incoming.userName, sectionName, conflictTexts(held, conflicts, writtenAt));
        if (taken > 0)
            text += othersTaken.arg(taken);
        return { Outcome::NewerTaken, text };
    }

    QString conflictTexts(
        Solution const& held, QList<EnteredConflict> const& conflicts, QDateTime const& writtenAt) const
    {
        QStringList texts;
        for (EnteredConflict const& conflict : conflicts) {
            // When the held text stayed, the wording depends on why: it was compared and not
            // older, or there was no time to compare with.
            QString const& pattern = conflict.incomingIsNewer
                ? incomingInPlace
                : (writtenAt.isValid() ? heldInPlace : heldInPlaceUntimed);
            QString const kept = shownPath(held.dir().absoluteFilePath(conflict.keptBeside), m_into);
            texts.append(pattern.arg(conflict.held.fileName, kept));
        }
        return texts.join(QStringLiteral("; "));
    }

    // The solution file of a collected hand-in bears the time the learner wrote it, as the
    // manifest says, so that report shows that time rather than the collect's.
    static void stampHandInTime(Solution const& solution, QDateTime const& time)
    {
        if (!time.isValid())
            return;
        QFile file(solution.dir().absoluteFilePath(solution.fileName));
        // Setting the time needs an open file, and ReadWrite opens it without truncating, which
        // WriteOnly alone would do.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(time, QFileDevice::FileModificationTime);
    }

    QString const m_into;
};

} // namespace

int runCollect(QStringList const& inputs, QString const& intoFolder)
{
    // Made absolute once, so that the staging, user and shown paths all start from the same base.
    QString const into = QFileInfo(intoFolder).absoluteFilePath();
    if (!QDir().mkpath(into) || !QFileInfo(into).isDir()) {
        printError(noInto.arg(QDir::toNativeSeparators(into)));
        return BadUsage;
    }
    QStringList missing;
    QStringList const archives = archivesOf(inputs, missing);
    for (QString const& input : qAsConst(missing))
        printError(noInput.arg(QDir::toNativeSeparators(input)));
    // All missing inputs are reported first, then the run stops before any archive is collected: a
    // mistyped argument does not leave half a collection.
    if (!missing.isEmpty())
        return BadUsage;
    Collector collector(into);
    int counts[4] = { 0, 0, 0, 0 };
    for (QString const& archive : archives) {
        Result const result = collector.collect(archive);
        ++counts[static_cast<int>(result.outcome)];
        // Both values go into one arg call, so a "%1" inside a file name is printed as it is and
        // not taken for a placeholder.
        printLine(resultLine.arg(QDir::toNativeSeparators(archive), result.text));
    }
    // One flush after the last archive serves them all, and it comes before the summary is
    // printed.
    flushToDisk(into);
    printLine(summary.arg(archives.size())
                  .arg(counts[int(Outcome::New)])
                  .arg(counts[int(Outcome::AlreadyCollected)])
                  .arg(counts[int(Outcome::NewerTaken)])
                  .arg(counts[int(Outcome::Refused)]));
    // A single refusal is enough for ProblemsFound, even if the other archives were filed. No
    // archives at all, as from an empty folder, gives AllWell.
    return counts[int(Outcome::Refused)] > 0 ? ProblemsFound : AllWell;
}
