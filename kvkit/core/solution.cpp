#include "solution.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "htmlfile.h"
#include "jsonfile.h"
#include "jsonlist.h"
#include "listing.h"
#include "validators.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>

namespace {

QString const sectionIdKey = QStringLiteral("sectionId");
QString const userNameKey = QStringLiteral("userName");
QString const answersKey = QStringLiteral("answers");

using Move = QPair<QString, QString>;

// Document names come from solution files, which may lie in a folder that every learner can
// write to: a name is usable only when it stays inside both folders.
bool moveNamed(QDir const& from, QDir const& to, QString const& name, QList<Move>& moved)
{
    QString const source = pathInside(from, name);
    QString const target = pathInside(to, name);
    if (source.isNull() || target.isNull() || !QFile::rename(source, target))
        return false;
    moved.append({ source, target });
    return true;
}

void moveBack(QList<Move> const& moved)
{
    for (auto it = moved.crbegin(); it != moved.crend(); ++it)
        QFile::rename(it->second, it->first);
}

Answer const* findAnswer(QList<Answer> const& answers, QUuid const& caseId)
{
    for (Answer const& held : answers)
        if (held.caseId == caseId)
            return &held;
    return nullptr;
}

// An entered answer is never given up for another copy, whatever its version: versions above
// FinalVersion were written by interim saves over final answers and rank as interim.
bool supersedes(Answer const& incoming, Answer const& held)
{
    if (held.version == FinalVersion)
        return false;
    return incoming.version == FinalVersion || incoming.version > held.version;
}

// One file for Windows, which takes names in either letter case.
bool isSameFileName(QString const& one, QString const& other)
{
    return QDir::cleanPath(one).compare(QDir::cleanPath(other), Qt::CaseInsensitive) == 0;
}

// A key that two names have alike exactly when isSameFileName takes them for one file.
QString sameFileNameKey(QString const& name)
{
    return QDir::cleanPath(name).toCaseFolded();
}

bool isCaseOf(Section const& section, QUuid const& caseId)
{
    for (Case const& c : section.cases)
        if (c.id == caseId)
            return true;
    return false;
}

// Whether `incoming`'s document name is `held`'s solution file or the document of its answer to
// another case.
bool namesAnotherDocument(Solution const& held, Answer const& incoming)
{
    if (isSameFileName(incoming.fileName, held.fileName))
        return true;
    for (Answer const& own : held.answers)
        if (own.caseId != incoming.caseId && isSameFileName(incoming.fileName, own.fileName))
            return true;
    return false;
}

} // namespace

Solution Solution::createSolution(Section const& section)
{
    Solution solution;
    solution.sectionId = section.id;
    QString const extension = QStringLiteral(".kvsol");
    solution.fileName = fittedName(QFileInfo(section.filePath).baseName(), extension) + extension;
    return solution;
}

QDir Solution::dir() const
{
    return QDir(dirPath);
}

bool Solution::isValid() const
{
    return !sectionId.isNull() && !userName.isEmpty();
}

bool Solution::isEqual(Solution const& other) const
{
    if (answers.size() != other.answers.size())
        return false;
    for (int i = 0; i < answers.size(); ++i) {
        Answer const& mine = answers.at(i);
        Answer const& theirs = other.answers.at(i);
        if (mine.caseId != theirs.caseId || mine.version != theirs.version)
            return false;
    }
    return true;
}

Solution Solution::cloneHeader(QString const& folderPath) const
{
    Solution clone;
    clone.sectionId = sectionId;
    clone.fileName = fileName;
    clone.userName = userName;
    clone.dirPath = folderPath;
    return clone;
}

int Solution::indexOfOldAnswer(Answer const& answer) const
{
    for (int i = 0; i < answers.size(); ++i)
        if (answers.at(i).caseId == answer.caseId)
            return supersedes(answer, answers.at(i)) ? i : -1;
    return answers.size();
}

bool Solution::ownsItsDocuments(Section const* section) const
{
    for (int i = 0; i < answers.size(); ++i) {
        Answer const& answer = answers.at(i);
        if (isSameFileName(answer.fileName, fileName))
            return false;
        if (section != nullptr && !isCaseOf(*section, answer.caseId))
            return false;
        for (int j = 0; j < i; ++j)
            if (isSameFileName(answer.fileName, answers.at(j).fileName))
                return false;
    }
    return true;
}

QString Solution::documentOfAnotherCase(Solution const& other) const
{
    for (Answer const& incoming : other.answers)
        if (namesAnotherDocument(*this, incoming))
            return incoming.fileName;
    return QString();
}

QList<SharedDocument> Solution::sharedDocuments() const
{
    QList<SharedDocument> named { SharedDocument { fileName, true, {} } };
    QHash<QString, int> indexOfName { { sameFileNameKey(fileName), 0 } };
    for (int i = 0; i < answers.size(); ++i) {
        QString const& name = answers.at(i).fileName;
        QString const key = sameFileNameKey(name);
        int index = indexOfName.value(key, -1);
        if (index < 0) {
            index = named.size();
            indexOfName.insert(key, index);
            named.append(SharedDocument { name, false, {} });
        }
        named[index].answerIndexes.append(i);
    }
    QList<SharedDocument> shared;
    for (SharedDocument const& document : qAsConst(named))
        if (document.answerIndexes.size() > (document.isSolutionFile ? 0 : 1))
            shared.append(document);
    return shared;
}

bool Solution::open()
{
    QJsonObject object;
    if (!readJSON(dir().absoluteFilePath(fileName), object))
        return false;
    sectionId = QUuid(object.value(sectionIdKey).toString());
    if (sectionId.isNull())
        return false;
    userName = object.value(userNameKey).toString();
    if (userName.isEmpty())
        return false;
    answers = recordsFromJson<Answer>(object.value(answersKey));
    return true;
}

WriteResult Solution::save() const
{
    QJsonObject const object {
        { sectionIdKey, sectionId.toString() },
        { userNameKey, userName },
        { answersKey, recordsToJson(answers) },
    };
    return writeJSON(dir().absoluteFilePath(fileName), object);
}

bool Solution::moveTo(QString const& newDirPath)
{
    QDir const target(newDirPath);
    if (!target.exists())
        return false;
    QDir const from = dir();
    QStringList names { fileName };
    for (Answer const& answer : qAsConst(answers))
        names << answer.fileName;
    // A document that cannot go (held open by another program on Windows) takes back the ones
    // moved before it: a solution is never split between two folders.
    QList<Move> moved;
    for (QString const& name : qAsConst(names)) {
        if (!moveNamed(from, target, name, moved)) {
            moveBack(moved);
            return false;
        }
    }
    dirPath = newDirPath;
    return true;
}

int Solution::finalAnswersNum() const
{
    int count = 0;
    for (Answer const& answer : answers)
        if (answer.isFinal())
            ++count;
    return count;
}

int Solution::finalAnswersWithDocumentNum() const
{
    int count = 0;
    for (Answer const& answer : answers)
        if (answer.isFinal() && documentFileStands(answer))
            ++count;
    return count;
}

Answer Solution::answer(Case const& c) const
{
    for (Answer const& held : answers)
        if (held.caseId == c.id)
            return held;
    return Answer();
}

Answer& Solution::addAnswer(Case const& c)
{
    for (Answer& held : answers)
        if (held.caseId == c.id)
            return held;
    answers.append(Answer::createAnswer(c));
    return answers.last();
}

bool Solution::merge(Solution const& other)
{
    if (!other.ownsItsDocuments())
        return false;
    QDir const here = dir();
    QDir const there = other.dir();
    QList<Answer> const incoming = other.answers;
    for (Answer const& answer : incoming) {
        int const index = indexOfOldAnswer(answer);
        if (index < 0)
            continue;
        // Checked against the answers as they stand, those taken over so far included.
        if (namesAnotherDocument(*this, answer))
            continue;
        QString const source = pathInside(there, answer.fileName);
        QString const target = pathInside(here, answer.fileName);
        // An answer whose document name is unusable is not taken over; the others still are.
        if (source.isNull() || target.isNull())
            continue;
        if (!copyWithOverwrite(source, target))
            return false;
        if (index == answers.size())
            answers.append(answer);
        else
            answers[index] = answer;
    }
    return restoreDocuments(other) && save();
}

bool Solution::hasDocument(Answer const& answer) const
{
    QString const path = pathInside(dir(), answer.fileName);
    // readHTML takes regular files only.
    return !path.isEmpty() && !readHTML(path).isEmpty();
}

bool Solution::restoreDocument(Solution const& other, QUuid const& caseId) const
{
    Answer const* const here = findAnswer(answers, caseId);
    if (here == nullptr || !here->isFinal() || hasDocument(*here))
        return true;
    Answer const* const there = findAnswer(other.answers, caseId);
    if (there == nullptr || !there->isFinal() || !other.ownsItsDocuments() || !other.hasDocument(*there))
        return true;
    QString const target = pathInside(dir(), here->fileName);
    return target.isEmpty() || copyWithOverwrite(pathInside(other.dir(), there->fileName), target);
}

bool Solution::restoreDocuments(Solution const& other) const
{
    for (Answer const& answer : answers)
        if (!restoreDocument(other, answer.caseId))
            return false;
    return true;
}

bool Solution::documentFileStands(Answer const& answer) const
{
    qint64 const size = regularFileSizeInside(dir(), answer.fileName);
    return size > 0 && size <= MaxDocumentFileSize;
}

bool Solution::restoreLostDocuments(Solution const& other) const
{
    for (Answer const& answer : answers) {
        if (!answer.isFinal() || documentFileStands(answer))
            continue;
        if (!restoreDocument(other, answer.caseId))
            return false;
    }
    return true;
}

QList<Solution> Solution::findAll(QString const& folder)
{
    QList<Solution> solutions;
    // A shared folder is writable by every learner: a solution reached through a link leading out
    // of it would later be saved out there, so the walk leaves such files out.
    walkFolderFiles(
        folder, QStringLiteral("*.kvsol"), [&solutions](QString const& path, QFileInfoList const& files) {
            for (QFileInfo const& file : files) {
                Solution solution;
                solution.dirPath = path;
                solution.fileName = file.fileName();
                if (solution.open())
                    solutions.append(solution);
            }
        });
    return solutions;
}
