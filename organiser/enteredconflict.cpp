/*
 * Compares the final answers of a held and an incoming solution case by case, and settles which
 * text stays in the document and which goes beside it. findEnteredConflicts builds the list,
 * putNewerInPlace carries out the entries whose incoming text is newer, and findKeptBeside later
 * looks up the names of the files holding the other texts. All three use the same predicate of
 * taken names, and the later two rely on the otherText set by the first.
 */
#include "enteredconflict.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "othertext.h"
#include "savefile.h"

#include <QDir>

namespace {

QByteArray documentOf(Solution const& solution, Answer const& answer)
{
    return readFileInside(solution.dir(), answer.fileName, MaxDocumentFileSize);
}

bool isSameName(QString const& one, QString const& other)
{
    // "Answer.html" and "./answer.html" count as one name.
    return QDir::cleanPath(one).compare(QDir::cleanPath(other), Qt::CaseInsensitive) == 0;
}

// The names of the held folder that a kept text must not take: the solution file's, the documents'.
NamePredicate takenNamesOf(Solution const& held)
{
    // The predicate holds a reference to `held`, so it must not outlive that solution.
    return [&held](QString const& name) {
        if (isSameName(name, held.fileName))
            return true;
        for (Answer const& answer : held.answers)
            if (isSameName(name, answer.fileName))
                return true;
        return false;
    };
}

Answer heldAnswerTo(Solution const& held, QUuid const& caseId)
{
    for (Answer const& answer : held.answers)
        if (answer.caseId == caseId)
            return answer;
    // No match gives a default Answer, hence the caller's own comparison of the case ids.
    return Answer();
}

} // namespace

QList<EnteredConflict> findEnteredConflicts(
    Solution const& held, Solution const& incoming, bool incomingIsNewer)
{
    QList<EnteredConflict> conflicts;
    NamePredicate const taken = takenNamesOf(held);
    for (Answer const& theirs : incoming.answers) {
        Answer const mine = heldAnswerTo(held, theirs.caseId);
        if (!theirs.isFinal() || !mine.isFinal() || mine.caseId != theirs.caseId)
            continue;
        QByteArray const heldText = documentOf(held, mine);
        QByteArray const incomingText = documentOf(incoming, theirs);
        // An answer without its text is restored by the merge, not in conflict.
        if (heldText.isNull() || incomingText.isNull() || heldText == incomingText)
            continue;
        if (holdsOtherText(held.dir(), mine.fileName, incomingText, taken))
            continue;
        // With the incoming newer, otherText is the held text, about to be displaced; otherwise it
        // is the incoming one, and the held document stays.
        conflicts.append(
            { mine, theirs, incomingIsNewer, incomingIsNewer ? heldText : incomingText, QString() });
    }
    return conflicts;
}

bool putNewerInPlace(Solution const& held, Solution const& incoming, QList<EnteredConflict> const& conflicts)
{
    NamePredicate const taken = takenNamesOf(held);
    for (EnteredConflict const& conflict : conflicts) {
        if (!conflict.incomingIsNewer)
            continue;
        // The held text is kept before the document is overwritten, and a failure to keep it stops
        // here with that document unchanged.
        QString const target = pathInside(held.dir(), conflict.held.fileName);
        if (target.isNull() || !keepOtherText(held.dir(), conflict.held.fileName, conflict.otherText, taken)
            || !saveWhole(target, documentOf(incoming, conflict.incoming)))
            return false;
    }
    return true;
}

void findKeptBeside(Solution const& held, QList<EnteredConflict>& conflicts)
{
    NamePredicate const taken = takenNamesOf(held);
    for (EnteredConflict& conflict : conflicts)
        for (QString const& name : otherTextFiles(held.dir(), conflict.held.fileName, taken))
            if (readFileInside(held.dir(), name, MaxDocumentFileSize) == conflict.otherText)
                conflict.keptBeside = name;
}
