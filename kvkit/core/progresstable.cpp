#include "progresstable.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "othertext.h"
#include "recordcheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#endif

namespace {

QString const solutionSuffix = QStringLiteral(".kvsol");
QString const noFolder = QStringLiteral("папка с решениями не найдена");
QString const unreadableSolution = QStringLiteral("файл решения не читается: %1");
QString const incompleteSolution
    = QStringLiteral("в файле решения нет раздела \"sectionId\" или пользователя \"userName\"");
QString const tooManyAnswers = QStringLiteral(
    "в файле решения больше ответов, чем бывает кейсов в разделе (не более %1), решение не учтено");
QString const linkLeadsOut = QStringLiteral("ссылка ведёт за пределы папки с решениями, файл не прочитан");
QString const outsideUserFolder
    = QStringLiteral("решение пользователя «%1» лежит не в его папке; программа ученика его не видит");

// `name` in `folder`, built without a lookup; the root folder "/" ends with its separator.
QString joined(QString const& folder, QString const& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// An entry of a listed folder that the walk may use: a file or a folder, or a link to one.
struct Entry {
    QString name;
    // The name in the order of nameOrder().
    QString key;
    bool isFolder = false;
    bool isLink = false;
    // A regular file whose name marks it as another text of a document.
    bool isOtherText = false;
};

#ifdef Q_OS_UNIX
// True when the file name `name` ends with the suffix of solution files, in any case.
bool hasSolutionSuffix(char const* name)
{
    static char const suffix[] = ".kvsol";
    std::size_t const length = std::strlen(name);
    std::size_t const suffixLength = sizeof suffix - 1;
    return length >= suffixLength && ::strncasecmp(name + length - suffixLength, suffix, suffixLength) == 0;
}
#endif

// The solution files and the folders of a folder, links to either included, in name order (on
// Unix also whatever else bears the suffix of solution files); the other files (the documents)
// are left out before they cost anything. On Unix the
// listing's own entry types spare a look at every entry (only links and entries of unknown type
// are looked up), and the folder stays open so that its files are found by name alone.
class Listing {
public:
    explicit Listing(QString const& folder);
    ~Listing();
    Listing(Listing const&) = delete;
    Listing& operator=(Listing const&) = delete;

    QVector<Entry> const& entries() const { return m_entries; }
    // The open folder's descriptor, -1 where there is none.
    int fd() const;

private:
    QVector<Entry> m_entries;
#ifdef Q_OS_UNIX
    DIR* m_dir = nullptr;
#endif
};

Listing::Listing(QString const& folder)
{
#ifdef Q_OS_UNIX
    m_dir = ::opendir(QFile::encodeName(folder).constData());
    if (m_dir == nullptr)
        return;
    int const dirFd = ::dirfd(m_dir);
    while (dirent const* const found = ::readdir(m_dir)) {
        char const* const name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = found->d_type;
        struct stat status { };
        if (type == DT_UNKNOWN) {
            if (::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISLNK(status.st_mode) ? DT_LNK
                : S_ISDIR(status.st_mode)  ? DT_DIR
                : S_ISREG(status.st_mode)  ? DT_REG
                                           : DT_UNKNOWN;
        }
        Entry entry;
        entry.isLink = type == DT_LNK;
        // A link counts as what it leads to. Whatever else bears the suffix (a pipe, a device, a
        // link to one or to nothing) is kept as a file: reading it tells why it is no solution.
        entry.isFolder = entry.isLink ? ::fstatat(dirFd, name, &status, 0) == 0 && S_ISDIR(status.st_mode)
                                      : type == DT_DIR;
        // The other texts beside the documents are only named in the report: their names suffice.
        static QByteArray const otherTextMark = QFile::encodeName(::otherTextMark());
        entry.isOtherText = type == DT_REG && std::strstr(name, otherTextMark.constData()) != nullptr;
        if (!entry.isFolder && !entry.isOtherText && !hasSolutionSuffix(name))
            continue;
        entry.name = QFile::decodeName(name);
        entry.key = entry.name.toLower();
        m_entries.append(entry);
    }
#else
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QFileInfo const info = it.fileInfo();
        Entry entry;
        entry.name = info.fileName();
        entry.isFolder = info.isDir();
        entry.isOtherText = info.isFile() && !info.isSymLink() && entry.name.contains(otherTextMark());
        if (!entry.isFolder && !entry.isOtherText
            && !entry.name.endsWith(solutionSuffix, Qt::CaseInsensitive))
            continue;
        entry.key = entry.name.toLower();
        entry.isLink = info.isSymLink();
        m_entries.append(entry);
    }
#endif
    std::sort(
        m_entries.begin(), m_entries.end(), [](Entry const& a, Entry const& b) { return a.key < b.key; });
}

Listing::~Listing()
{
#ifdef Q_OS_UNIX
    if (m_dir != nullptr)
        ::closedir(m_dir);
#endif
}

int Listing::fd() const
{
#ifdef Q_OS_UNIX
    return m_dir == nullptr ? -1 : ::dirfd(m_dir);
#else
    return -1;
#endif
}

// The bytes of the solution file at `path` and the time it was last changed, from the one file
// opened; where the folder is open (`dirFd`), by its `name` in there. False when it is no regular
// file of at most MaxRecordFileSize or does not read, and `problem` says why.
bool readSolutionFile(
    int dirFd, QString const& name, QString const& path, QByteArray& bytes, qint64& changed, QString& problem)
{
    FileRefusal refusal = FileRefusal::None;
#ifdef Q_OS_UNIX
    bytes = dirFd >= 0 && !name.isEmpty()
        ? readBoundedFileAt(dirFd, name, MaxRecordFileSize, refusal, &changed)
        : readBoundedFile(path, MaxRecordFileSize, refusal, &changed);
#else
    Q_UNUSED(dirFd)
    Q_UNUSED(name)
    bytes = readBoundedFile(path, MaxRecordFileSize, refusal, &changed);
#endif
    if (refusal == FileRefusal::None)
        return true;
    problem = fileRefusalText(refusal, MaxRecordFileSize);
    return false;
}

// Takes out of `solution` the answers that share a document, as groups by that document.
QList<UntrustedAnswers> takeUntrustedAnswers(Solution& solution, QString const& filePath)
{
    QList<SharedDocument> const shared = solution.sharedDocuments();
    if (shared.isEmpty())
        return {};
    QList<UntrustedAnswers> untrusted;
    QSet<int> leftOut;
    for (SharedDocument const& document : shared) {
        UntrustedAnswers group { filePath, document, {} };
        for (int index : document.answerIndexes) {
            group.answers.append(solution.answers.at(index));
            leftOut.insert(index);
        }
        untrusted.append(group);
    }
    QList<Answer> kept;
    for (int i = 0; i < solution.answers.size(); ++i)
        if (!leftOut.contains(i))
            kept.append(solution.answers.at(i));
    solution.answers = kept;
    return untrusted;
}

} // namespace

UntrustedAnswers const* LearnerWork::untrustedFor(QUuid const& caseId) const
{
    for (UntrustedAnswers const& group : untrusted)
        for (Answer const& answer : group.answers)
            if (answer.caseId == caseId)
                return &group;
    return nullptr;
}

void ProgressTable::addFolder(QString const& root)
{
    QFileInfo const info(root);
    QString const canonicalRoot = info.isDir() ? info.canonicalFilePath() : QString();
    if (canonicalRoot.isEmpty()) {
        m_notes.append({ root, noFolder });
        return;
    }
    QSet<QString> visited;
    addSolutionsBelow(QDir::cleanPath(root), canonicalRoot, QString(), canonicalRoot, visited);
}

void ProgressTable::addSolutionsBelow(QString const& folder, QString const& canonical,
    QString const& relative, QString const& canonicalRoot, QSet<QString>& visited)
{
    // A link back up the tree must not make the walk endless.
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);
    // One listing per folder gives both its solution files and its subfolders; only a link needs
    // resolving, anything else lies where the listing found it.
    QStringList subfolders;
    QStringList subfolderPaths;
    Listing const listing(folder);
    for (Entry const& entry : listing.entries()) {
        bool const isFolder = entry.isFolder;
        QString const& name = entry.name;
        if (entry.isOtherText)
            m_otherTextNames[folder].insert(name);
        if (!isFolder && !name.endsWith(solutionSuffix, Qt::CaseInsensitive))
            continue;
        QString const real
            = entry.isLink ? QFileInfo(joined(folder, name)).canonicalFilePath() : joined(canonical, name);
        // The folder is writable by every learner: a link may lead anywhere.
        bool const inside = !real.isEmpty() && surelyLiesWithin(real, canonicalRoot);
        if (isFolder) {
            if (inside) {
                subfolders.append(name);
                subfolderPaths.append(real);
            }
            continue;
        }
        QString const filePath = joined(folder, name);
        if (entry.isLink && real.isEmpty())
            m_notes.append({ filePath, unreadableSolution.arg(fileRefusalText(FileRefusal::Missing, 0)) });
        else if (!inside)
            m_notes.append({ filePath, linkLeadsOut });
        else
            addSolutionFile(listing.fd(), folder, name, entry.isLink ? real : filePath,
                relative.isEmpty() ? name : relative + QLatin1Char('/') + name);
    }
    for (int i = 0; i < subfolders.size(); ++i) {
        QString const& name = subfolders.at(i);
        addSolutionsBelow(joined(folder, name), subfolderPaths.at(i),
            relative.isEmpty() ? name : relative + QLatin1Char('/') + name, canonicalRoot, visited);
    }
}

QList<OtherText> ProgressTable::otherTexts(LearnerWork const& work) const
{
    QList<OtherText> found;
    // Nearly every learner has none: nothing is worked out for them.
    if (m_otherTextNames.isEmpty())
        return found;
    QSet<QString> taken;
    auto const isTaken = [&taken, &work](QString const& name) {
        if (taken.isEmpty()) {
            taken.insert(work.answers.fileName.toCaseFolded());
            for (Answer const& held : work.answers.answers)
                taken.insert(QDir::cleanPath(held.fileName).toCaseFolded());
        }
        return taken.contains(QDir::cleanPath(name).toCaseFolded());
    };
    for (Answer const& answer : work.answers.answers) {
        QString const folder = work.documentFolder(answer.caseId);
        auto const names = m_otherTextNames.constFind(folder);
        if (names == m_otherTextNames.constEnd())
            continue;
        auto const stands = [&names](QString const& name) { return names->contains(name); };
        for (QString const& name : ::otherTextFiles(QDir(folder), answer.fileName, isTaken, stands))
            found.append({ answer, joined(folder, name) });
    }
    return found;
}

LearnerWork const* ProgressTable::find(QString const& userName, QUuid const& sectionId) const
{
    auto const found = m_index.constFind(qMakePair(userName, sectionId));
    return found == m_index.constEnd() ? nullptr : &m_works.at(*found);
}

void ProgressTable::addSolutionFile(int dirFd, QString const& folder, QString const& fileName,
    QString const& readPath, QString const& relative)
{
    QString const filePath = joined(folder, fileName);
    QJsonObject object;
    QString problem;
    QByteArray bytes;
    qint64 changed = -1;
    // A link is read where it leads, which the walk has checked.
    if (!readSolutionFile(
            dirFd, readPath == filePath ? fileName : QString(), readPath, bytes, changed, problem)
        || !parseRecordForCheck(bytes, object, problem)) {
        m_notes.append({ filePath, unreadableSolution.arg(problem) });
        return;
    }
    Solution solution;
    solution.dirPath = folder;
    solution.fileName = fileName;
    // The file read once: Solution::open would read it a second time after the check.
    SolutionRecord const record = solution.readRecord(object);
    if (record != SolutionRecord::Read) {
        m_notes.append({ filePath,
            record == SolutionRecord::TooManyAnswers ? tooManyAnswers.arg(MaxSolutionAnswers)
                                                     : incompleteSolution });
        return;
    }
    // The client finds a user's solutions only in the folder of that user's name.
    if (relative.section(QLatin1Char('/'), 0, 0) != solution.userName
        || !relative.contains(QLatin1Char('/'))) {
        m_notes.append({ filePath, outsideUserFolder.arg(solution.userName) });
        return;
    }
    QList<UntrustedAnswers> const untrusted = takeUntrustedAnswers(solution, filePath);
    take(solution, filePath, changed);
    if (!untrusted.isEmpty())
        m_works[m_index.value(qMakePair(solution.userName, solution.sectionId))].untrusted += untrusted;
}

void ProgressTable::take(Solution const& solution, QString const& filePath, qint64 changed)
{
    auto const key = qMakePair(solution.userName, solution.sectionId);
    int index = m_index.value(key, -1);
    if (index < 0) {
        LearnerWork added;
        added.userName = solution.userName;
        added.sectionId = solution.sectionId;
        added.answers = solution.cloneHeader(QString());
        added.firstFile = filePath;
        added.firstFolder = solution.dirPath;
        m_works.append(added);
        index = m_works.size() - 1;
        m_index.insert(key, index);
    }
    LearnerWork& work = m_works[index];
    work.solutionFiles.append(filePath);
    // The same rule as a merge: a final answer is never given up, otherwise the higher version wins.
    for (Answer const& answer : solution.answers) {
        int const held = work.answers.indexOfOldAnswer(answer, work.answerIndexes);
        if (held < 0)
            continue;
        if (held == work.answers.answers.size()) {
            work.answerIndexes.insert(answer.caseId, held);
            work.answers.answers.append(answer);
        } else {
            work.answers.answers[held] = answer;
        }
        if (solution.dirPath == work.firstFolder)
            work.otherDocumentFolders.remove(answer.caseId);
        else
            work.otherDocumentFolders.insert(answer.caseId, solution.dirPath);
    }
    work.lastChange = std::max(work.lastChange, changed);
}
