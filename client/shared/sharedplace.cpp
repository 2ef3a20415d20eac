#include "sharedplace.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "listing.h"
#include "recordcheck.h"
#include "savefile.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace SharedPlace {
namespace {

// Touched by the share thread only.
QHash<QUuid, Solution> kept;

QString userFolderIn(Where const& where)
{
    if (!QFileInfo(where.solutionsPath).isDir())
        return QString();
    return userFolderIn(where.solutionsPath, where.userName);
}

// A new shared solution for `local`'s section with its folder and an answerless solution file.
bool makeShared(Where const& where, Solution const& local, Solution& shared)
{
    QString const user = userFolderIn(where);
    if (user.isNull())
        return false;
    Solution made = local.cloneHeader(QString());
    made.userName = where.userName;
    made.dirPath = getNewDir(user, QFileInfo(made.fileName).baseName());
    if (made.dirPath.isEmpty() || !made.save())
        return false;
    shared = made;
    kept.insert(made.sectionId, made);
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
// it takes over, and those of final answers whose document the local copy lacks.
bool isWanted(Answer const& answer, Solution const* local)
{
    if (local == nullptr || local->indexOfOldAnswer(answer) >= 0)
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
    folders.clear();
    found.clear();
    isFolder = QFileInfo(where.solutionsPath).isDir();
    QString const user = isFolder ? userFolderIn(where.solutionsPath, where.userName) : QString();
    if (user.isNull())
        return false;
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

// A shared solution folder held open while its documents are read, so that each is opened by its
// name alone: on a slow share every look-up of a path costs. Where the platform cannot, the paths
// are looked up as usual.
class OpenFolder {
public:
    explicit OpenFolder(QString const& path)
    {
#ifdef Q_OS_UNIX
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#else
        Q_UNUSED(path)
#endif
    }
    ~OpenFolder()
    {
#ifdef Q_OS_UNIX
        if (fd >= 0)
            ::close(fd);
#endif
    }
    OpenFolder(OpenFolder const&) = delete;
    OpenFolder& operator=(OpenFolder const&) = delete;

    int fd = -1;
};

#ifdef Q_OS_UNIX
bool isPlainEntryName(QString const& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
#endif

// Copies the document `name` of the folder `from` (held open in `opened`) into `staging`. A
// document that cannot be read is left out: the merge then fails on it as it would have failed
// reading it from the shared folder.
void stageDocumentFile(OpenFolder const& opened, QDir const& from, QString const& name, QDir const& staging)
{
    QString const target = pathInside(staging, name);
    if (target.isNull())
        return;
#ifdef Q_OS_UNIX
    if (opened.fd >= 0 && isPlainEntryName(name)) {
        FileRefusal refusal = FileRefusal::None;
        QByteArray const bytes = readBoundedFileAt(opened.fd, name, MaxDocumentFileSize, refusal);
        // A link is refused there; it is followed below, as far as it stays inside the folder.
        if (refusal != FileRefusal::NotAFile) {
            if (!bytes.isNull())
                saveWhole(target, bytes);
            return;
        }
    }
#else
    Q_UNUSED(opened)
#endif
    QString const source = pathInside(from, name);
    if (!source.isNull())
        copyWithOverwrite(source, target);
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
    Solution staged = kept.value(sectionId);
    if (!staged.isValid())
        return Solution();
    QDir const from = staged.dir();
    staging = newStagingFolder();
    // Without a folder of its own nothing is taken over, and the merge has nothing to read.
    staged.dirPath = staging;
    if (staging.isEmpty())
        return staged;
    QStringList wanted;
    for (Answer const& answer : staged.answers)
        if (isWanted(answer, local))
            wanted.append(answer.fileName);
    if (wanted.isEmpty())
        return staged;
    OpenFolder const opened(from.absolutePath());
    for (QString const& name : qAsConst(wanted))
        stageDocumentFile(opened, from, name, QDir(staging));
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

bool push(Where const& where, Solution const& local, Merge merge, Solution& shared)
{
    if (kept.contains(local.sectionId))
        shared = kept.value(local.sectionId);
    if (!shared.isValid() && !makeShared(where, local, shared))
        return false;
    if (merge == Merge::UnlessEqual && shared.isEqual(local))
        return shared.restoreLostDocuments(local);
    Solution merged = shared;
    if (!merged.merge(local))
        return false;
    shared = merged;
    kept.insert(shared.sectionId, shared);
    return true;
}

bool storeAnswers(
    Where const& where, Solution const& local, QList<WrittenAnswer> const& written, Solution& shared)
{
    if (kept.contains(local.sectionId))
        shared = kept.value(local.sectionId);
    if (!shared.isValid() && !makeShared(where, local, shared))
        return false;
    // Another computer of the same user may have stored since: the versions count as they are.
    Solution updated = shared;
    Solution readAfresh = shared;
    readAfresh.answers.clear();
    if (readAfresh.open() && readAfresh.sectionId == shared.sectionId
        && readAfresh.userName == shared.userName)
        updated = readAfresh;
    bool allPut = true;
    Solution others = local;
    for (WrittenAnswer const& answer : written) {
        allPut = putAnswer(updated, answer) && allPut;
        others.answers.erase(std::remove_if(others.answers.begin(), others.answers.end(),
                                 [&answer](Answer const& a) { return a.caseId == answer.caseId; }),
            others.answers.end());
    }
    bool const merged = updated.merge(others);
    // A merge that failed on an earlier answer saved nothing; the answers written here still count.
    if (!merged && !updated.save())
        return false;
    shared = updated;
    kept.insert(shared.sectionId, shared);
    return allPut && merged;
}

void restoreDocument(Solution const& local, QUuid const& caseId)
{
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

void forget()
{
    kept.clear();
}

} // namespace SharedPlace
