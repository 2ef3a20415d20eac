#include "progress.h"

#include "fileutils.h"
#include "listing.h"
#include "recordcheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

QString const solutionSuffix = QStringLiteral(".kvsol");
QString const noFolder = QStringLiteral("папка с решениями не найдена");
QString const unreadableSolution = QStringLiteral("файл решения не читается: %1");
QString const incompleteSolution
    = QStringLiteral("в файле решения нет раздела \"sectionId\" или пользователя \"userName\"");
QString const linkLeadsOut = QStringLiteral("ссылка ведёт за пределы папки с решениями, файл не прочитан");
QString const outsideUserFolder
    = QStringLiteral("решение пользователя «%1» лежит не в его папке; программа ученика его не видит");

// The solution file read once: Solution::open would read the file a second time after the check.
bool solutionFromJson(QJsonObject const& object, Solution& solution)
{
    solution.sectionId = QUuid(object.value(QStringLiteral("sectionId")).toString());
    solution.userName = object.value(QStringLiteral("userName")).toString();
    for (QJsonValue const& element : object.value(QStringLiteral("answers")).toArray())
        solution.answers.append(Answer::fromJson(element.toObject()));
    return solution.isValid();
}

// `name` in `folder`, built without a lookup; the root folder "/" ends with its separator.
QString joined(QString const& folder, QString const& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool isWithin(QString const& canonicalPath, QString const& canonicalRoot)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(joined(canonicalRoot, QString()));
}

// The entries of `folder` in the order of nameOrder(), read with one iterator: QDir's own listing
// costs as much again in set-up and sorting.
QFileInfoList entriesInNameOrder(QString const& folder)
{
    QVector<QPair<QString, QFileInfo>> keyed;
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QFileInfo const info = it.fileInfo();
        keyed.append(qMakePair(info.fileName().toLower(), info));
    }
    std::sort(keyed.begin(), keyed.end(),
        [](QPair<QString, QFileInfo> const& a, QPair<QString, QFileInfo> const& b) {
            return a.first < b.first;
        });
    QFileInfoList entries;
    entries.reserve(keyed.size());
    for (auto const& entry : qAsConst(keyed))
        entries.append(entry.second);
    return entries;
}

QDateTime latest(QDateTime const& a, QDateTime const& b)
{
    return !a.isValid() || (b.isValid() && b > a) ? b : a;
}

} // namespace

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
    QFileInfoList const entries = entriesInNameOrder(folder);
    QList<QFileInfo> subfolders;
    QStringList subfolderPaths;
    for (QFileInfo const& entry : entries) {
        bool const isFolder = entry.isDir();
        QString const name = entry.fileName();
        if (!isFolder && !name.endsWith(solutionSuffix, Qt::CaseInsensitive))
            continue;
        QString const real = entry.isSymLink() ? entry.canonicalFilePath() : joined(canonical, name);
        // The folder is writable by every learner: a link may lead anywhere.
        bool const inside = !real.isEmpty() && isWithin(real, canonicalRoot);
        if (isFolder) {
            if (inside) {
                subfolders.append(entry);
                subfolderPaths.append(real);
            }
            continue;
        }
        QString const filePath = joined(folder, name);
        if (!inside)
            m_notes.append({ filePath, linkLeadsOut });
        else
            addSolutionFile(folder, entry, relative.isEmpty() ? name : relative + QLatin1Char('/') + name);
    }
    for (int i = 0; i < subfolders.size(); ++i) {
        QString const name = subfolders.at(i).fileName();
        addSolutionsBelow(joined(folder, name), subfolderPaths.at(i),
            relative.isEmpty() ? name : relative + QLatin1Char('/') + name, canonicalRoot, visited);
    }
}

LearnerWork const* ProgressTable::find(QString const& userName, QUuid const& sectionId) const
{
    auto const found = m_index.constFind(qMakePair(userName, sectionId));
    return found == m_index.constEnd() ? nullptr : &m_works.at(*found);
}

void ProgressTable::addSolutionFile(QString const& folder, QFileInfo const& file, QString const& relative)
{
    QString const fileName = file.fileName();
    QString const filePath = joined(folder, fileName);
    QJsonObject object;
    QString problem;
    if (!readRecordForCheck(file, object, problem)) {
        m_notes.append({ filePath, unreadableSolution.arg(problem) });
        return;
    }
    Solution solution;
    solution.dirPath = folder;
    solution.fileName = fileName;
    if (!solutionFromJson(object, solution)) {
        m_notes.append({ filePath, incompleteSolution });
        return;
    }
    // The client finds a user's solutions only in the folder of that user's name.
    if (relative.section(QLatin1Char('/'), 0, 0) != solution.userName
        || !relative.contains(QLatin1Char('/'))) {
        m_notes.append({ filePath, outsideUserFolder.arg(solution.userName) });
        return;
    }
    // The listing has already looked the file up.
    QDateTime changed = file.lastModified();
    for (Answer const& answer : qAsConst(solution.answers)) {
        QString const document = pathInside(solution.dir(), answer.fileName);
        if (!document.isNull())
            changed = latest(changed, QFileInfo(document).lastModified());
    }
    take(solution, filePath, changed);
}

void ProgressTable::take(Solution const& solution, QString const& filePath, QDateTime const& changed)
{
    auto const key = qMakePair(solution.userName, solution.sectionId);
    int index = m_index.value(key, -1);
    if (index < 0) {
        LearnerWork added;
        added.userName = solution.userName;
        added.sectionId = solution.sectionId;
        added.answers = solution.cloneHeader(QString());
        added.firstFile = filePath;
        m_works.append(added);
        index = m_works.size() - 1;
        m_index.insert(key, index);
    }
    LearnerWork& work = m_works[index];
    // The same rule as a merge: a final answer is never given up, otherwise the higher version wins.
    for (Answer const& answer : solution.answers) {
        int const held = work.answers.indexOfOldAnswer(answer);
        if (held < 0)
            continue;
        if (held == work.answers.answers.size())
            work.answers.answers.append(answer);
        else
            work.answers.answers[held] = answer;
        work.documentFolders.insert(answer.caseId, solution.dirPath);
    }
    work.lastChange = latest(work.lastChange, changed);
}
