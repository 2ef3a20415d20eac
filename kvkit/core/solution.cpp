#include "solution.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "htmlfile.h"
#include "jsonfile.h"
#include "jsonlist.h"
#include "listing.h"
#include "othertext.h"
#include "savefile.h"
#include "validators.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QSet>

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

// The pointer leads into the caller's list and holds only while that list is unchanged. With
// duplicate case ids the first one counts.
Answer const* findAnswer(QList<Answer> const& answers, QUuid const& caseId)
{
    for (Answer const& held : answers)
        if (held.caseId == caseId)
            return &held;
    return nullptr;
}

Answer const* answerAt(
    QList<Answer> const& answers, QHash<QUuid, int> const& firstIndexes, QUuid const& caseId)
{
    int const index = firstIndexes.value(caseId, -1);
    return index < 0 ? nullptr : &answers.at(index);
}

// An entered answer is never given up for another copy, whatever its version: versions above
// FinalVersion were written by interim saves over final answers and rank as interim.
bool supersedes(Answer const& incoming, Answer const& held)
{
    // This test comes first so that a final answer also stays when the incoming one is final. With
    // neither final, held version 3 stays against an incoming 3 and gives way to a 4.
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

// The answers' document names, found in one step: names that isSameFileName takes for one share
// a key (both fold the letter case letter by letter), and within a key the names are compared as
// it compares them.
class DocumentNames {
public:
    DocumentNames() = default;
    explicit DocumentNames(QList<Answer> const& answers)
    {
        for (Answer const& answer : answers)
            add(answer);
    }

    void add(Answer const& answer)
    {
        m_names[keyOf(answer.fileName)].append({ answer.fileName, answer.caseId });
    }

    void remove(Answer const& answer)
    {
        auto const found = m_names.find(keyOf(answer.fileName));
        if (found == m_names.end())
            return;
        for (int i = 0; i < found->size(); ++i) {
            if (found->at(i).caseId == answer.caseId && found->at(i).name == answer.fileName) {
                found->removeAt(i);
                return;
            }
        }
    }

    // Whether an answer names the document `name`.
    bool named(QString const& name) const
    {
        for (Named const& held : m_names.value(keyOf(name)))
            if (isSameFileName(name, held.name))
                return true;
        return false;
    }

    // Whether an answer to another case than `caseId` names the document `name`.
    bool namedByAnotherCase(QString const& name, QUuid const& caseId) const
    {
        for (Named const& held : m_names.value(keyOf(name)))
            if (held.caseId != caseId && isSameFileName(name, held.name))
                return true;
        return false;
    }

private:
    struct Named {
        QString name;
        QUuid caseId;
    };

    static QString keyOf(QString const& name) { return sameFileNameKey(name); }

    QHash<QString, QList<Named>> m_names;
};

// Whether `incoming`'s document name is `held`'s solution file or the document of its answer to
// another case; `heldNames` are the names of `held`'s answers.
bool namesAnotherDocument(Solution const& held, DocumentNames const& heldNames, Answer const& incoming)
{
    return isSameFileName(incoming.fileName, held.fileName)
        || heldNames.namedByAnotherCase(incoming.fileName, incoming.caseId);
}

// A document that is moved must be a file of its own: a link moved into the folder would lead
// wherever it leads, a copy reads what it leads to.
bool transferDocument(QString const& source, QString const& target, DocumentTransfer transfer)
{
    if (transfer == DocumentTransfer::Move) {
        QFileInfo const file(source);
        if (file.isFile() && !file.isSymLink() && renameOver(source, target))
            return true;
    }
    return copyWithOverwrite(source, target).ok();
}

// The size of the answer's document as documentFileStands takes it, -1 when there is none.
qint64 standingDocumentSize(QDir const& folder, Answer const& answer)
{
    qint64 const size = regularFileSizeInside(folder, answer.fileName);
    return size > 0 && size <= MaxDocumentFileSize ? size : -1;
}

// The same, from `looked` where the document was looked at already.
qint64 standingDocumentSize(QDir const& folder, Answer const& answer, DocumentLooks const* looked)
{
    if (looked != nullptr) {
        auto const found = looked->constFind(answer.fileName);
        if (found != looked->constEnd())
            return found->size > 0 && found->size <= MaxDocumentFileSize ? found->size : -1;
    }
    return standingDocumentSize(folder, answer);
}

// The bytes of the answer's document as readFileInside reads them. A name of one segment needs no
// resolving beyond what pathInside does (the bounded reader opens the file without following a
// link): a merge over a slow shared folder compares many documents.
QByteArray readDocument(QDir const& folder, QString const& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return readFileInside(folder, name, MaxDocumentFileSize);
    QString const path = pathInside(folder, name);
    return path.isNull() ? QByteArray() : readBoundedFile(path, MaxDocumentFileSize);
}

QByteArray checksumOf(QByteArray const& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Which of two documents of answers of one rank wins: > 0 the incoming one, < 0 the held one, 0
// when both hold one text or neither stands. Nothing in the solution file tells them apart, so
// the documents decide, as every copy computes alike whichever side merges: a document that
// stands beats none, the larger file beats the smaller (one look at each, the usual case of two
// different texts), and of two of one size the greater SHA-256 of the bytes wins.
int compareTiedDocuments(QDir const& here, Answer const& held, qint64 heldSize, QDir const& there,
    Answer const& incoming, qint64 incomingSize)
{
    if (heldSize != incomingSize)
        return incomingSize > heldSize ? 1 : -1;
    if (heldSize < 0)
        return 0;
    QByteArray const mine = readDocument(here, held.fileName);
    QByteArray const theirs = readDocument(there, incoming.fileName);
    // A document that does not read counts as none.
    if (mine.isNull() || theirs.isNull())
        return mine.isNull() == theirs.isNull() ? 0 : (mine.isNull() ? 1 : -1);
    if (mine == theirs)
        return 0;
    return checksumOf(theirs) > checksumOf(mine) ? 1 : -1;
}

// What a merge does about an incoming answer of the held one's rank (the same version).
enum class TieSettling {
    Nothing,
    // The incoming document wins over an interim held one: it is taken, the held text kept beside.
    TakeIncoming,
    // The held answer stays (it wins, or it is entered): the incoming text is kept beside it.
    KeepIncomingBeside,
};

// Names that an other-text file of `solution` must not take: its file's, its answers' documents.
auto takenNames(Solution const& solution, DocumentNames const& names)
{
    return [&solution, &names](
               QString const& name) { return isSameFileName(name, solution.fileName) || names.named(name); };
}

TieSettling settleTie(Solution const& solution, DocumentNames const& names, Answer const& held,
    Solution const& other, Answer const& incoming)
{
    if (incoming.version != held.version)
        return TieSettling::Nothing;
    QDir const here = solution.dir();
    QDir const there = other.dir();
    qint64 const heldSize = standingDocumentSize(here, held);
    qint64 const incomingSize = standingDocumentSize(there, incoming);
    int const order = compareTiedDocuments(here, held, heldSize, there, incoming, incomingSize);
    if (order == 0)
        return TieSettling::Nothing;
    if (order > 0 && !held.isFinal())
        return TieSettling::TakeIncoming;
    // An entered answer without its document is restored, not settled; nothing to keep of none.
    if (heldSize < 0 || incomingSize < 0)
        return TieSettling::Nothing;
    QByteArray const theirs = readDocument(there, incoming.fileName);
    return holdsOtherText(here, held.fileName, theirs, takenNames(solution, names))
        ? TieSettling::Nothing
        : TieSettling::KeepIncomingBeside;
}

// What settleTie could do something about, by the sizes alone: documents of different sizes that
// both stand, or an interim held answer without its document against one with.
bool mayNeedSettling(QDir const& here, Answer const& held, QDir const& there, Answer const& incoming,
    DocumentLooks const* lookedThere)
{
    if (incoming.version != held.version)
        return false;
    qint64 const heldSize = standingDocumentSize(here, held);
    qint64 const incomingSize = standingDocumentSize(there, incoming, lookedThere);
    if (heldSize == incomingSize || incomingSize < 0)
        return false;
    return heldSize >= 0 || !held.isFinal();
}

// Keeps the text of `from`'s document `source` beside the document `documentName` of `solution`.
bool keepBeside(Solution const& solution, DocumentNames const& names, QString const& documentName,
    QDir const& from, QString const& source)
{
    QByteArray const bytes = readDocument(from, source);
    return bytes.isNull() || keepOtherText(solution.dir(), documentName, bytes, takenNames(solution, names));
}

// restoreDocument for the answer `mine` of `solution` when `theirs` is `other`'s answer to
// the same case (or null), `other` owning its documents.
bool restoreOwned(Solution const& solution, Answer const& mine, Solution const& other, Answer const* theirs)
{
    if (!mine.isFinal() || solution.hasDocument(mine))
        return true;
    if (theirs == nullptr || !theirs->isFinal() || !other.hasDocument(*theirs))
        return true;
    QString const target = pathInside(solution.dir(), mine.fileName);
    return target.isEmpty() || copyWithOverwrite(pathInside(other.dir(), theirs->fileName), target);
}

// restoreDocument for each case of `solution` that `wanted` takes.
template <typename Wanted> bool restoreCases(Solution const& solution, Solution const& other, Wanted wanted)
{
    // Nothing is copied from a solution that does not own its documents.
    if (!other.ownsItsDocuments())
        return true;
    QHash<QUuid, int> const mine = firstAnswerIndexes(solution.answers);
    QHash<QUuid, int> const theirs = firstAnswerIndexes(other.answers);
    for (int i = 0; i < solution.answers.size(); ++i) {
        Answer const& answer = solution.answers.at(i);
        if (mine.value(answer.caseId) != i || !wanted(answer.caseId))
            continue;
        if (!restoreOwned(solution, answer, other, answerAt(other.answers, theirs, answer.caseId)))
            return false;
    }
    return true;
}

} // namespace

QHash<QUuid, int> firstAnswerIndexes(QList<Answer> const& answers)
{
    QHash<QUuid, int> indexes;
    indexes.reserve(answers.size());
    for (int i = answers.size() - 1; i >= 0; --i)
        indexes.insert(answers.at(i).caseId, i);
    return indexes;
}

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
    // For an empty dirPath QDir stands for the working folder.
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

// The first answer with the same case id decides. With three answers held and none for this case
// the result is 3, one past the end, which merge() reads as "append".
int Solution::indexOfOldAnswer(Answer const& answer) const
{
    for (int i = 0; i < answers.size(); ++i)
        if (answers.at(i).caseId == answer.caseId)
            return supersedes(answer, answers.at(i)) ? i : -1;
    return answers.size();
}

int Solution::indexOfOldAnswer(Answer const& answer, QHash<QUuid, int> const& firstIndexes) const
{
    int const index = firstIndexes.value(answer.caseId, -1);
    if (index < 0)
        return answers.size();
    return supersedes(answer, answers.at(index)) ? index : -1;
}

bool Solution::ownsItsDocuments(Section const* section) const
{
    QSet<QUuid> caseIds;
    if (section != nullptr)
        for (Case const& c : section->cases)
            caseIds.insert(c.id);
    DocumentNames names;
    for (Answer const& answer : answers) {
        if (isSameFileName(answer.fileName, fileName))
            return false;
        if (section != nullptr && !caseIds.contains(answer.caseId))
            return false;
        if (names.named(answer.fileName))
            return false;
        names.add(answer);
    }
    return true;
}

QString Solution::documentOfAnotherCase(Solution const& other) const
{
    DocumentNames const names(answers);
    for (Answer const& incoming : other.answers)
        if (namesAnotherDocument(*this, names, incoming))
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
    return readJSON(dir().absoluteFilePath(fileName), object) && readRecord(object) == SolutionRecord::Read;
}

SolutionRecord Solution::readRecord(QJsonObject const& object)
{
    QUuid const id(object.value(sectionIdKey).toString());
    QString const user = object.value(userNameKey).toString();
    if (id.isNull() || user.isEmpty())
        return SolutionRecord::Incomplete;
    QJsonValue const list = object.value(answersKey);
    // Counted before anything is read: every element would become an answer.
    if (list.toArray().size() > MaxSolutionAnswers)
        return SolutionRecord::TooManyAnswers;
    sectionId = id;
    userName = user;
    answers = recordsFromJson<Answer>(list);
    return SolutionRecord::Read;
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

bool Solution::merge(Solution const& other, DocumentTransfer transfer)
{
    if (!other.ownsItsDocuments())
        return false;
    QDir const here = dir();
    QDir const there = other.dir();
    QList<Answer> const incoming = other.answers;
    QHash<QUuid, int> firstIndexes = firstAnswerIndexes(answers);
    DocumentNames names(answers);
    QSet<QUuid> taken;
    for (Answer const& answer : incoming) {
        int index = indexOfOldAnswer(answer, firstIndexes);
        TieSettling tie = TieSettling::Nothing;
        if (index < 0) {
            int const heldIndex = firstIndexes.value(answer.caseId);
            Answer const& held = answers.at(heldIndex);
            tie = settleTie(*this, names, held, other, answer);
            if (tie == TieSettling::Nothing)
                continue;
            if (tie == TieSettling::KeepIncomingBeside) {
                if (!keepBeside(*this, names, held.fileName, there, answer.fileName))
                    return false;
                continue;
            }
            index = heldIndex;
        }
        // Checked against the answers as they stand, those taken over so far included.
        if (namesAnotherDocument(*this, names, answer))
            continue;
        QString const source = pathInside(there, answer.fileName);
        QString const target = pathInside(here, answer.fileName);
        // An answer whose document name is unusable is not taken over; the others still are.
        if (source.isNull() || target.isNull())
            continue;
        // The text given up for one of the same version stays readable beside the one taken.
        if (tie == TieSettling::TakeIncoming
            && !keepBeside(*this, names, answer.fileName, here, answers.at(index).fileName))
            return false;
        if (!transferDocument(source, target, transfer))
            return false;
        if (index == answers.size()) {
            firstIndexes.insert(answer.caseId, index);
            answers.append(answer);
        } else {
            names.remove(answers.at(index));
            answers[index] = answer;
        }
        names.add(answer);
        taken.insert(answer.caseId);
    }
    // A document taken over just now came from the answer a restore would copy it from.
    return restoreCases(*this, other, [&taken](QUuid const& caseId) { return !taken.contains(caseId); })
        && save();
}

int Solution::answersToTakeFrom(Solution const& other) const
{
    QHash<QUuid, int> const firstIndexes = firstAnswerIndexes(answers);
    DocumentNames const names(answers);
    int count = 0;
    for (Answer const& answer : other.answers) {
        int const index = indexOfOldAnswer(answer, firstIndexes);
        if (index >= 0) {
            ++count;
            continue;
        }
        // Not superseded: this solution holds the case, and final where the incoming one is.
        Answer const& own = answers.at(firstIndexes.value(answer.caseId));
        if (own.isFinal() && answer.isFinal() && !hasDocument(own) && other.hasDocument(answer))
            ++count;
        else if (settleTie(*this, names, own, other, answer) != TieSettling::Nothing)
            ++count;
    }
    return count;
}

QSet<QUuid> Solution::tiesToSettle(
    Solution const& other, TieLook look, DocumentLooks const* lookedThere) const
{
    QHash<QUuid, int> const firstIndexes = firstAnswerIndexes(answers);
    DocumentNames const names(answers);
    QSet<QUuid> cases;
    for (Answer const& answer : other.answers) {
        int const index = firstIndexes.value(answer.caseId, -1);
        if (index < 0)
            continue;
        Answer const& held = answers.at(index);
        bool const due = look == TieLook::Sizes
            ? mayNeedSettling(dir(), held, other.dir(), answer, lookedThere)
            : settleTie(*this, names, held, other, answer) != TieSettling::Nothing;
        if (due)
            cases.insert(answer.caseId);
    }
    return cases;
}

bool Solution::isSettledWith(Solution const& other) const
{
    return isEqual(other) && tiesToSettle(other).isEmpty();
}

QStringList Solution::otherTextFilesOf(Answer const& answer) const
{
    DocumentNames const names(answers);
    return otherTextFiles(dir(), answer.fileName, takenNames(*this, names));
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
    if (there == nullptr || !there->isFinal() || !other.ownsItsDocuments())
        return true;
    return restoreOwned(*this, *here, other, there);
}

bool Solution::restoreDocuments(Solution const& other) const
{
    return restoreCases(*this, other, [](QUuid const&) { return true; });
}

bool Solution::documentFileStands(Answer const& answer) const
{
    qint64 const size = regularFileSizeInside(dir(), answer.fileName);
    return size > 0 && size <= MaxDocumentFileSize;
}

bool Solution::restoreLostDocuments(Solution const& other, DocumentLooks const* lookedHere) const
{
    QSet<QUuid> lost;
    for (Answer const& answer : answers)
        if (answer.isFinal() && standingDocumentSize(dir(), answer, lookedHere) < 0)
            lost.insert(answer.caseId);
    // Nothing else is looked at when no document is lost, which is the rule at a login.
    return lost.isEmpty()
        || restoreCases(*this, other, [&lost](QUuid const& caseId) { return lost.contains(caseId); });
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
                // open() builds its path from these two members, so they come first. A file that
                // fails to open is left out of the result without a report.
                solution.dirPath = path;
                solution.fileName = file.fileName();
                if (solution.open())
                    solutions.append(solution);
            }
        });
    return solutions;
}
