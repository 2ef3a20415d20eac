#include "sharedplace.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "htmlfile.h"
#include "listing.h"
#include "recordcheck.h"
#include "savefile.h"
#include "sharelock.h"
#include "validators.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SharedPlace {
namespace {

// Touched by the share thread only.
QHash<QUuid, Solution> kept;
// The file system that held the solutions folder at load: a mount point whose share is gone is a
// plain folder of the local disk, and nothing is written there.
QString shareAtLoad;
// Whether the user's folder was in the solutions folder at load.
bool userFolderAtLoad = false;
std::function<void(WriteStep)> writeStepHook;
// The folders whose leftovers were removed since the load.
QSet<QString> cleanedFolders;
// The sections whose local and shared answers of one version had documents of different sizes
// when staged: their push merges even when the records agree, and settles them.
QSet<QUuid> tiedSections;

QByteArray sha256Of(QByteArray const& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// What the check of a torn copy needs of a shared document's bytes, without holding them: how
// many were read, their SHA-256, and whether they read as a document. No bytes read as none.
struct ReadCopy {
    int length = 0;
    QByteArray sha256 = sha256Of(QByteArray());
    bool isDocument = false;
};

ReadCopy readCopyOf(QByteArray const& bytes)
{
    return ReadCopy { bytes.size(), sha256Of(bytes), readsAsDocument(bytes) };
}

// What the staging of a section found of its shared documents: what each look found, and what
// those it read held.
struct StagingLook {
    DocumentLooks looks;
    QHash<QString, ReadCopy> read;
};
// For the push of the agreement that follows the staging: it looks at none of them again.
// Dropped by that push and by any write there.
QHash<QUuid, StagingLook> lookedAtStaging;

// Another writer got in between a write and its read-back at most this often.
constexpr int maxWriteAttempts = 3;
// A temporary file of a save is older than this only when its writer was stopped.
constexpr qint64 leftoverAgeMs = 5 * 60 * 1000;

void reach(WriteStep step)
{
    if (writeStepHook)
        writeStepHook(step);
}

// The mount that holds `path`, by its root and device; empty where the system tells nothing.
QString shareOf(QString const& path)
{
    QStorageInfo const storage(path);
    if (!storage.isValid())
        return QString();
    return storage.rootPath() + QLatin1Char('|') + QString::fromUtf8(storage.device());
}

// An empty solutions folder on another file system than the one that held the user's folder
// before: the mount point of a share that is not mounted, not a share emptied for a new start.
bool isBareMountPoint(Where const& where)
{
    return !where.knownFileSystem.isEmpty() && shareAtLoad != where.knownFileSystem
        && QDir(where.solutionsPath)
               .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The user's folder in the shared place, made when missing, but only while the solutions folder
// is there and on the file system it was on at load; null otherwise.
QString userFolderIn(Where const& where)
{
    if (!QFileInfo(where.solutionsPath).isDir() || shareOf(where.solutionsPath) != shareAtLoad)
        return QString();
    return userFolderIn(where.solutionsPath, where.userName);
}

// The first solution of the section in the user's folder, in name order, that the share may take.
Solution firstSharedOf(QString const& user, QUuid const& sectionId, QString const& userName)
{
    for (Solution const& solution : Solution::findAll(user))
        if (solution.isValid() && solution.sectionId == sectionId && solution.userName == userName
            && solution.ownsItsDocuments())
            return solution;
    return Solution();
}

// The folder `name` in `user` when it holds no solution file, as one left by a first store that
// was stopped between making the folder and saving into it; null otherwise.
QString leftEmptyFolder(QString const& user, QString const& name)
{
    QString const path = pathInside(QDir(user), name);
    if (path.isEmpty() || !QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return QString();
    return QDir(path).entryList({ QStringLiteral("*.kvsol") }, QDir::Files | QDir::Hidden).isEmpty()
        ? path
        : QString();
}

// A new shared solution for `local`'s section with its folder and an answerless solution file.
// One that another computer made since the load is taken instead; of two made at once, both
// computers take the first in name order.
bool makeShared(Where const& where, Solution const& local, Solution& shared)
{
    QString const user = userFolderIn(where);
    if (user.isNull())
        return false;
    Solution found = firstSharedOf(user, local.sectionId, where.userName);
    if (!found.isValid()) {
        Solution made = local.cloneHeader(QString());
        made.userName = where.userName;
        QString const base = QFileInfo(made.fileName).baseName();
        made.dirPath = leftEmptyFolder(user, base);
        if (made.dirPath.isEmpty())
            made.dirPath = getNewDir(user, base);
        if (made.dirPath.isEmpty() || !made.save())
            return false;
        found = firstSharedOf(user, local.sectionId, where.userName);
        if (!found.isValid())
            found = made;
        else if (QDir(found.dirPath) != QDir(made.dirPath)
            && QFile::remove(made.dir().absoluteFilePath(made.fileName)))
            QDir(user).rmdir(QFileInfo(made.dirPath).fileName());
    }
    shared = found;
    kept.insert(found.sectionId, found);
    return true;
}

// The index of the answer `solution` holds for the case, -1 when it holds none.
int indexOfCase(Solution const& solution, QUuid const& caseId)
{
    for (int index = 0; index < solution.answers.size(); ++index)
        if (solution.answers.at(index).caseId == caseId)
            return index;
    return -1;
}

// What a merge of `shared` into `local` reads of the shared's folder: the documents of answers
// it takes over, those of final answers whose document the local copy lacks, and those of answers
// of one version that it settles (`ties`).
bool isWanted(Answer const& answer, Solution const* local, QSet<QUuid> const& ties)
{
    if (local == nullptr || local->indexOfOldAnswer(answer) >= 0 || ties.contains(answer.caseId))
        return true;
    int const held = indexOfCase(*local, answer.caseId);
    return answer.isFinal() && held >= 0 && local->answers.at(held).isFinal()
        && !local->hasDocument(local->answers.at(held));
}

// The shared answer to `written`'s case, set as the question page's writeAnswer would set it in
// that copy, with the document from the bytes given. False, nothing changed, when refused or when
// the document could not be written.
bool putAnswer(Solution& shared, WrittenAnswer const& written)
{
    int const index = indexOfCase(shared, written.caseId);
    Answer* const held = index >= 0 ? &shared.answers[index] : nullptr;
    if (!written.entered && held != nullptr && held->version == FinalVersion)
        return false;
    Answer answer;
    answer.caseId = written.caseId;
    answer.fileName = held != nullptr ? held->fileName : written.fileName;
    answer.version = written.entered ? FinalVersion : nextInterimVersion(held != nullptr ? held->version : 0);
    QString const path = pathInside(shared.dir(), answer.fileName);
    if (path.isEmpty() || !saveWhole(path, written.document))
        return false;
    if (held != nullptr)
        *held = answer;
    else
        shared.answers.append(answer);
    return true;
}

} // namespace

namespace {

// A solution of the user that can be trusted with its documents.
bool isKeepable(Solution const& solution, Where const& where)
{
    // A shared copy whose answers name one document is broken: taking it could put one answer's
    // text in another's place. Left out, it gets a new copy beside it and stays as it is.
    return solution.isValid() && solution.userName == where.userName && solution.ownsItsDocuments();
}

void keepFirst(QList<Solution> const& solutions, Where const& where, QList<QUuid>& found)
{
    for (Solution const& solution : solutions)
        if (isKeepable(solution, where) && !kept.contains(solution.sectionId)) {
            kept.insert(solution.sectionId, solution);
            found.append(solution.sectionId);
        }
}

} // namespace

bool list(Where const& where, QStringList& folders, QList<QUuid>& found, bool& isFolder)
{
    kept.clear();
    cleanedFolders.clear();
    tiedSections.clear();
    lookedAtStaging.clear();
    userFolderAtLoad = false;
    folders.clear();
    found.clear();
    isFolder = QFileInfo(where.solutionsPath).isDir();
    if (!isFolder)
        return false;
    shareAtLoad = shareOf(where.solutionsPath);
    if (isBareMountPoint(where)) {
        isFolder = false;
        shareAtLoad.clear();
        return false;
    }
    QString const user = pathInside(QDir(where.solutionsPath), where.userName);
    if (user.isEmpty() || !isPlainFolderName(where.userName))
        return false;
    QFileInfo const userInfo(user);
    if (!userInfo.exists())
        return true;
    if (!userInfo.isDir())
        return false;
    userFolderAtLoad = true;
    QString const canonicalUser = QFileInfo(user).canonicalFilePath();
    QList<Solution> inUserFolder;
    QSet<QString> visited;
    for (QFileInfo const& entry :
        QDir(user).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, nameOrder())) {
        bool const isSolutionFolder = entry.isDir();
        if (!isSolutionFolder && !entry.fileName().endsWith(QLatin1String(".kvsol"), Qt::CaseInsensitive))
            continue;
        // Where a link leads is looked up; a plain entry lies where it is listed.
        QString const real = entry.isSymLink() ? entry.canonicalFilePath()
                                               : canonicalUser + QLatin1Char('/') + entry.fileName();
        if (real.isEmpty() || !surelyLiesWithin(real, canonicalUser) || visited.contains(real))
            continue;
        visited.insert(real);
        if (isSolutionFolder) {
            folders.append(entry.absoluteFilePath());
            continue;
        }
        Solution solution;
        solution.dirPath = user;
        solution.fileName = entry.fileName();
        if (solution.open())
            inUserFolder.append(solution);
    }
    keepFirst(inUserFolder, where, found);
    return true;
}

namespace {

#ifdef Q_OS_UNIX
// The solution read from the bytes of its file `name` in `folder`; invalid when they hold none.
Solution solutionFromBytes(QString const& folder, QString const& name, QByteArray const& bytes)
{
    Solution solution;
    solution.dirPath = folder;
    solution.fileName = name;
    QJsonParseError error {};
    QJsonDocument const document = QJsonDocument::fromJson(bytes, &error);
    if (bytes.isNull() || error.error != QJsonParseError::NoError || !document.isObject()
        || solution.readRecord(document.object()) != SolutionRecord::Read)
        return Solution();
    return solution;
}

// A solution folder as the client makes it holds plain files only: its solution file and the
// documents. Such a folder is listed once, without a look at any entry, and its solution files
// are read from it held open. False, nothing read, when it holds anything else (a folder, a
// link, an entry of unknown kind), for the whole walk of Solution::findAll.
bool readPlainSolutionFolder(QString const& folder, QList<Solution>& solutions)
{
    DIR* const dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return false;
    QStringList names;
    bool plain = true;
    while (dirent const* const entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (entry->d_type != DT_REG) {
            plain = false;
            break;
        }
        QString const name = QFile::decodeName(entry->d_name);
        // QSaveFile's leftovers ("name.kvsol.XXXXXX") do not end so; hidden files are left out as
        // the walk leaves them out.
        if (!name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".kvsol"), Qt::CaseInsensitive))
            names.append(name);
    }
    if (plain) {
        std::sort(names.begin(), names.end(),
            [](QString const& a, QString const& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (QString const& name : qAsConst(names)) {
            FileRefusal refusal = FileRefusal::None;
            Solution const solution = solutionFromBytes(
                folder, name, readBoundedFileAt(::dirfd(dir), name, MaxRecordFileSize, refusal));
            if (solution.isValid())
                solutions.append(solution);
        }
    }
    ::closedir(dir);
    return plain;
}
#endif

} // namespace

QString fileSystemWithUserFolder()
{
    return userFolderAtLoad ? shareAtLoad : QString();
}

void loadFolder(Where const& where, QString const& folder, QList<QUuid>& found)
{
    found.clear();
    QList<Solution> solutions;
#ifdef Q_OS_UNIX
    if (!readPlainSolutionFolder(folder, solutions))
        solutions = Solution::findAll(folder);
#else
    solutions = Solution::findAll(folder);
#endif
    keepFirst(solutions, where, found);
}

namespace {

// A name that can only be an entry of the folder itself (on Windows a colon names a drive or
// another stream of the file).
bool isPlainEntryName(QString const& name)
{
    bool const plain = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
#ifdef Q_OS_WIN
    return plain && !name.contains(QLatin1Char(':'));
#else
    return plain;
#endif
}

// A shared solution folder held open while its documents are looked at and read, so that each
// is reached by its name alone: on a slow share every look-up of a path costs. Opened at the
// first look. Where the platform cannot, the plain names are looked up by their paths.
class OpenFolder {
public:
    explicit OpenFolder(QDir const& folder)
        : m_folder(folder)
    {
    }
    ~OpenFolder()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    OpenFolder(OpenFolder const&) = delete;
    OpenFolder& operator=(OpenFolder const&) = delete;

    // What one look at the document `name` finds: its size, nothing read. False when it was not
    // looked at (a link, a name of more than one segment, a look that failed), for the usual
    // looks by path to take it.
    bool look(QString const& name, DocumentLook& found) const;
    // The same with the bytes read, as readFileInside reads them (null when they do not read).
    bool read(QString const& name, DocumentLook& found, QByteArray& bytes) const;

private:
#ifdef Q_OS_UNIX
    int descriptor() const
    {
        if (!m_opened) {
            m_opened = true;
            m_fd = ::open(
                QFile::encodeName(m_folder.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        return m_fd;
    }
#else
    // A plain file by the name: not a link (a shortcut), which the usual looks resolve.
    bool plainEntry(QString const& name, QFileInfo& entry) const
    {
        if (!isPlainEntryName(name))
            return false;
        entry = QFileInfo(m_folder.absoluteFilePath(name));
        return !entry.isSymLink();
    }
#endif

    QDir m_folder;
#ifdef Q_OS_UNIX
    mutable bool m_opened = false;
    mutable int m_fd = -1;
#endif
};

// What a read that refused the file with `refusal` tells of it; false when it tells nothing sure.
bool lookFromRefusal(FileRefusal refusal, DocumentLook& found)
{
    found = DocumentLook();
    if (refusal == FileRefusal::TooLarge)
        found.size = MaxDocumentFileSize + 1;
    return refusal == FileRefusal::Missing || refusal == FileRefusal::TooLarge;
}

#ifdef Q_OS_UNIX
bool OpenFolder::look(QString const& name, DocumentLook& found) const
{
    if (!isPlainEntryName(name) || descriptor() < 0)
        return false;
    found = DocumentLook();
    struct stat status { };
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISLNK(status.st_mode))
        return false;
    if (S_ISREG(status.st_mode))
        found.size = status.st_size;
    return true;
}

bool OpenFolder::read(QString const& name, DocumentLook& found, QByteArray& bytes) const
{
    if (!isPlainEntryName(name) || descriptor() < 0)
        return false;
    FileRefusal refusal = FileRefusal::None;
    bytes = readBoundedFileAt(m_fd, name, MaxDocumentFileSize, refusal);
    // A link is refused there (NotAFile, as a folder or a device is): the usual looks tell.
    if (refusal != FileRefusal::None)
        return lookFromRefusal(refusal, found);
    found = DocumentLook { bytes.size() };
    return true;
}
#else
bool OpenFolder::look(QString const& name, DocumentLook& found) const
{
    QFileInfo entry;
    if (!plainEntry(name, entry))
        return false;
    found = DocumentLook();
    if (entry.isFile())
        found.size = entry.size();
    return true;
}

bool OpenFolder::read(QString const& name, DocumentLook& found, QByteArray& bytes) const
{
    QFileInfo entry;
    if (!plainEntry(name, entry))
        return false;
    FileRefusal refusal = FileRefusal::None;
    bytes = readBoundedFile(entry.absoluteFilePath(), MaxDocumentFileSize, refusal);
    if (refusal != FileRefusal::None)
        return lookFromRefusal(refusal, found);
    found = DocumentLook { bytes.size() };
    return true;
}
#endif

// Copies the document `name` of the folder `from` (held open in `opened`) into `staging` unless
// it was read already, noting in `looked` what was read. A document that cannot be read is left
// out: the merge then fails on it as it would have failed reading it from the shared folder.
void stageDocumentFile(
    OpenFolder const& opened, StagingLook& looked, QDir const& from, QString const& name, QDir const& staging)
{
    QString const target = pathInside(staging, name);
    if (target.isNull() || looked.read.contains(name))
        return;
    DocumentLook found;
    QByteArray bytes;
    if (opened.read(name, found, bytes)) {
        looked.looks.insert(name, found);
        looked.read.insert(name, readCopyOf(bytes));
        if (!bytes.isNull())
            saveWhole(target, bytes);
        return;
    }
    // A link is followed, as far as it stays inside the folder.
    QString const source = pathInside(from, name);
    if (!source.isNull())
        copyWithOverwrite(source, target);
}

// Looks at the document of every answer of `shared` once, through `opened`, and stages those that
// a merge into `local` takes whatever the ties (isWanted): the record the staging of the ties and
// the checks of its push go by.
StagingLook lookAtDocuments(
    OpenFolder const& opened, Solution const& shared, Solution const* local, QDir const& staging)
{
    StagingLook looked;
    for (Answer const& answer : shared.answers) {
        DocumentLook found;
        if (isWanted(answer, local, {}))
            stageDocumentFile(opened, looked, shared.dir(), answer.fileName, staging);
        else if (opened.look(answer.fileName, found))
            looked.looks.insert(answer.fileName, found);
    }
    return looked;
}

} // namespace

// A new temporary folder outside every place, left for the caller to remove; null on failure.
QString newStagingFolder()
{
    QTemporaryDir made;
    made.setAutoRemove(false);
    return made.isValid() ? made.path() : QString();
}

Solution stageForLocal(QUuid const& sectionId, Solution const* local, QString& staging)
{
    staging.clear();
    lookedAtStaging.remove(sectionId);
    Solution staged = kept.value(sectionId);
    if (!staged.isValid())
        return Solution();
    QDir const from = staged.dir();
    staging = newStagingFolder();
    // Without a folder of its own nothing is taken over, and the merge has nothing to read.
    staged.dirPath = staging;
    if (staging.isEmpty())
        return staged;
    Solution shared = staged;
    shared.dirPath = from.path();
    OpenFolder const opened(from);
    StagingLook looked = lookAtDocuments(opened, shared, local, QDir(staging));
    // Sizes alone: reading every document of the shared folder at each login would cost more
    // than all the rest of it.
    QSet<QUuid> const ties
        = local != nullptr ? local->tiesToSettle(shared, TieLook::Sizes, &looked.looks) : QSet<QUuid>();
    if (!ties.isEmpty())
        tiedSections.insert(sectionId);
    for (Answer const& answer : staged.answers)
        if (isWanted(answer, local, ties))
            stageDocumentFile(opened, looked, from, answer.fileName, QDir(staging));
    lookedAtStaging.insert(sectionId, looked);
    return staged;
}

Solution stageDocument(QUuid const& sectionId, QUuid const& caseId, QString& staging)
{
    staging.clear();
    Solution staged = kept.value(sectionId);
    int const index = staged.isValid() ? indexOfCase(staged, caseId) : -1;
    if (index < 0 || !staged.answers.at(index).isFinal())
        return Solution();
    QString const source = pathInside(staged.dir(), staged.answers.at(index).fileName);
    staging = newStagingFolder();
    if (source.isNull() || staging.isEmpty())
        return Solution();
    QString const target = pathInside(QDir(staging), staged.answers.at(index).fileName);
    if (target.isNull() || !copyWithOverwrite(source, target))
        return Solution();
    staged.dirPath = staging;
    return staged;
}

namespace {

// The solution file of `shared` as it lies now, when it still reads as the same user's solution
// of the section; `shared` itself otherwise (the save then fails or makes it anew).
Solution readAfresh(Solution const& shared)
{
    Solution fresh = shared.cloneHeader(shared.dirPath);
    if (fresh.open() && fresh.sectionId == shared.sectionId && fresh.userName == shared.userName)
        return fresh;
    return shared;
}

// Whether `lying` holds every answer of `written` or a newer one to its case.
bool holdsAll(Solution const& lying, Solution const& written)
{
    for (Answer const& answer : written.answers) {
        int const index = lying.indexOfOldAnswer(answer);
        if (index >= 0)
            return false;
    }
    return true;
}

// Temporary files that an interrupted save of this folder's files left: the file's name and a
// dot before six letters or digits (QSaveFile's), older than any running save's.
void removeLeftovers(Solution const& solution)
{
    // Once per folder after a load: the listing costs, and a killed client left them before it.
    if (cleanedFolders.contains(solution.dirPath))
        return;
    cleanedFolders.insert(solution.dirPath);
    QSet<QString> names { solution.fileName.toLower() };
    for (Answer const& answer : solution.answers)
        names.insert(answer.fileName.toLower());
    static QRegularExpression const temporary(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    QDateTime const before = QDateTime::currentDateTimeUtc().addMSecs(-leftoverAgeMs);
    QDir const folder = solution.dir();
    for (QFileInfo const& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QRegularExpressionMatch const match = temporary.match(entry.fileName());
        if (match.hasMatch() && names.contains(match.captured(1).toLower()) && !entry.isSymLink()
            && entry.lastModified().toUTC() < before)
            QFile::remove(entry.absoluteFilePath());
    }
}

// The local document of a final answer when it reads whole as a document; null otherwise.
QByteArray wholeLocalDocument(Solution const& local, Answer const& answer)
{
    if (!local.hasDocument(answer))
        return QByteArray();
    return readFileInside(local.dir(), answer.fileName, MaxDocumentFileSize);
}

// What the shared document `name` holds, as readFileInside reads it: from `looked` when it was
// read already or none stands there, else read through `opened`.
ReadCopy lyingDocument(
    OpenFolder const& opened, StagingLook const* looked, QDir const& folder, QString const& name)
{
    if (looked != nullptr && looked->read.contains(name))
        return looked->read.value(name);
    if (looked != nullptr && looked->looks.contains(name)) {
        qint64 const size = looked->looks.value(name).size;
        // A look that found no regular file of a document's size tells all that a read would.
        if (size < 0 || size > MaxDocumentFileSize)
            return ReadCopy();
    }
    DocumentLook found;
    QByteArray bytes;
    if (!opened.read(name, found, bytes))
        bytes = readFileInside(folder, name, MaxDocumentFileSize);
    return readCopyOf(bytes);
}

// Whether the shared copy `lying` of a final answer is a broken copy of the whole local bytes:
// they differ, and either do not read as a document or are the local text cut short (a copy torn
// by another program). A whole, different text is another computer's entered answer and stays.
bool isTornCopy(ReadCopy const& lying, QByteArray const& whole)
{
    if (lying.length == whole.size() && lying.sha256 == sha256Of(whole))
        return false;
    bool const cutShort = lying.length < whole.size() && sha256Of(whole.left(lying.length)) == lying.sha256;
    return cutShort || !lying.isDocument;
}

// Writes again, from the whole local copy, the shared document of every answer final in both
// whose shared copy is torn; false when such a write failed. `looked` tells of the shared
// documents found already (null: none).
bool repairFromLocal(Solution const& shared, Solution const& local, StagingLook const* looked = nullptr)
{
    bool repaired = true;
    OpenFolder const opened(shared.dir());
    for (Answer const& answer : shared.answers) {
        int const held = indexOfCase(local, answer.caseId);
        if (!answer.isFinal() || held < 0 || !local.answers.at(held).isFinal())
            continue;
        QByteArray const whole = wholeLocalDocument(local, local.answers.at(held));
        if (whole.isNull()
            || !isTornCopy(lyingDocument(opened, looked, shared.dir(), answer.fileName), whole))
            continue;
        QString const target = pathInside(shared.dir(), answer.fileName);
        if (!target.isEmpty())
            repaired = saveWhole(target, whole) && repaired;
    }
    return repaired;
}

// The lost documents and torn copies of a shared solution with the same answers as `local`
// restored and repaired from it, by what `looked` tells of its documents.
bool restoreLostAndRepair(Solution const& shared, Solution const& local, StagingLook looked)
{
    bool const restored = shared.restoreLostDocuments(local, &looked.looks);
    // What the restore may have written is looked at afresh.
    for (Answer const& answer : shared.answers) {
        qint64 const size = looked.looks.value(answer.fileName).size;
        if (size <= 0 || size > MaxDocumentFileSize) {
            looked.looks.remove(answer.fileName);
            looked.read.remove(answer.fileName);
        }
    }
    return restored && repairFromLocal(shared, local, &looked);
}

// What a change of the shared solution did: whether it saved the solution file, and whether all
// it was asked to do got there.
struct Change {
    bool saved = false;
    bool complete = false;
};

// Applies `change` to the solution file of `shared` as it lies, under its lock, and reads it back;
// when another writer got in between (a lock taken as stale), it is done again on what lies there.
// `shared` becomes what was saved. False when the lock, the change or the read-back failed.
bool writeShared(Solution& shared, std::function<Change(Solution&)> const& change)
{
    lookedAtStaging.remove(shared.sectionId);
    reach(WriteStep::Starting);
    ShareLock const lock(pathInside(shared.dir(), shared.fileName + QStringLiteral(".lock")));
    if (!lock.isHeld())
        return false;
    reach(WriteStep::Locked);
    removeLeftovers(shared);
    for (int attempt = 0; attempt < maxWriteAttempts; ++attempt) {
        Solution current = readAfresh(shared);
        reach(WriteStep::Read);
        Change const done = change(current);
        if (!done.saved)
            return false;
        reach(WriteStep::Saved);
        Solution const lying = readAfresh(current);
        bool const verified = holdsAll(lying, current);
        reach(WriteStep::Verified);
        if (verified) {
            shared = current;
            kept.insert(shared.sectionId, shared);
            return done.complete;
        }
    }
    return false;
}

// The kept shared solution of `local`'s section, made first when there is none.
bool sharedFor(Where const& where, Solution const& local, Solution& shared)
{
    if (kept.contains(local.sectionId))
        shared = kept.value(local.sectionId);
    return shared.isValid() || makeShared(where, local, shared);
}

} // namespace

bool push(Where const& where, Solution const& local, Merge merge, Solution& shared)
{
    StagingLook const looked = lookedAtStaging.take(local.sectionId);
    if (!sharedFor(where, local, shared))
        return false;
    // Equal answers in the copy read at load need no write: another computer can only have added.
    // Ties of one version whose documents differed at staging are settled by a merge all the same.
    if (merge == Merge::UnlessEqual && shared.isEqual(local) && !tiedSections.contains(local.sectionId))
        return restoreLostAndRepair(shared, local, looked);
    return writeShared(shared, [&local](Solution& current) {
        bool const merged = current.merge(local);
        // A merge that failed on a document saved nothing.
        return Change { merged, merged && repairFromLocal(current, local) };
    });
}

bool storeAnswers(
    Where const& where, Solution const& local, QList<WrittenAnswer> const& written, Solution& shared)
{
    if (!sharedFor(where, local, shared))
        return false;
    Solution others = local;
    for (WrittenAnswer const& answer : written)
        others.answers.erase(std::remove_if(others.answers.begin(), others.answers.end(),
                                 [&answer](Answer const& a) { return a.caseId == answer.caseId; }),
            others.answers.end());
    // Another computer of the same user may have stored since: the versions count as they lie.
    return writeShared(shared, [&written, &others](Solution& current) {
        bool allPut = true;
        for (WrittenAnswer const& answer : written)
            allPut = putAnswer(current, answer) && allPut;
        bool const merged = current.merge(others);
        // A merge that failed on an earlier answer saved nothing; the answers written here still count.
        bool const saved = merged || current.save();
        return Change { saved, allPut && merged };
    });
}

void restoreDocument(Solution const& local, QUuid const& caseId)
{
    lookedAtStaging.remove(local.sectionId);
    auto const found = kept.constFind(local.sectionId);
    if (found != kept.constEnd())
        found->restoreDocument(local, caseId);
}

bool holdsEveryEnteredAnswer(Solution const& solution, Section const& section)
{
    for (Case const& c : section.cases) {
        Answer const answer = solution.answer(c);
        if (!answer.isFinal() || !solution.hasDocument(answer))
            return false;
    }
    return true;
}

bool readFeedback(QUuid const& sectionId, FeedbackRead& read)
{
    auto const found = kept.constFind(sectionId);
    if (found == kept.constEnd() || !found->isValid())
        return false;
    FeedbackRead const lying = readFeedbackFor(*found);
    // A share that fails or went away hides the feedback file as it hides the rest: only beside
    // a solution file that is seen is a missing feedback file known to be missing.
    if (lying.state == FeedbackRead::Absent
        && !QFileInfo(found->dir().absoluteFilePath(found->fileName)).isFile())
        return false;
    read = lying;
    return true;
}

void forget()
{
    kept.clear();
    tiedSections.clear();
    lookedAtStaging.clear();
    cleanedFolders.clear();
    shareAtLoad.clear();
    userFolderAtLoad = false;
}

void setWriteStepHookForTests(std::function<void(WriteStep)> hook)
{
    writeStepHook = std::move(hook);
}

void setLockTimesForTests(int waitMs, int staleMs)
{
    ShareLock::setTimes(waitMs, staleMs);
}

} // namespace SharedPlace
