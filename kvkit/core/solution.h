#pragma once

#include "answer.h"
#include "case.h"
#include "kvkit_export.h"
#include "section.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

// A document name that more than one answer of a solution gives, or that is the solution file's
// own, with the answers giving it.
struct SharedDocument {
    // As the first answer spells it, or the solution file's name.
    QString fileName;
    bool isSolutionFile = false;
    // Indexes into Solution::answers, in order.
    QList<int> answerIndexes;
};

// A solution holds one answer per case, and no section has this many cases: a solution file with
// more answers is broken and is not read, rather than merged for minutes. A hand-in archive holds
// one document per answer besides the solution file and its manifest (collect's entry limit).
constexpr int MaxSolutionAnswers = 1000;

// What reading a solution file's record gave.
enum class SolutionRecord {
    Read,
    // No section id or no user name.
    Incomplete,
    // More answers than MaxSolutionAnswers.
    TooManyAnswers,
};

// How merge takes an answer's document over from the other solution's folder.
enum class DocumentTransfer {
    // The other folder keeps its document.
    Copy,
    // The document is moved, so that it is written once: for a folder that is thrown away after
    // the merge (an unpacked hand-in). Copied where it cannot be moved (another disk, a link).
    Move,
};

// How closely tiesToSettle compares the documents of two answers of one version.
enum class TieLook {
    // As merge does: sizes, then the bytes.
    Contents,
    // One look at each file, nothing read.
    Sizes,
};

// What one look at a solution folder found of one answer's document, so that the checks that
// follow need not look at the file again.
struct DocumentLook {
    // The size of the regular file (no link) standing by the name, -1 when none stands.
    qint64 size = -1;
};
// By document name as the answers spell it. A name missing here was not looked at (a link, a
// look that failed) and is looked at as usual.
using DocumentLooks = QHash<QString, DocumentLook>;

// The index of the first answer to each case of `answers`, what Solution::answer and
// indexOfOldAnswer look for: one step per lookup instead of a pass over the list.
KVKIT_EXPORT QHash<QUuid, int> firstAnswerIndexes(QList<Answer> const& answers);

// One user's answers to one section, kept in a solution folder: the solution file ("*.kvsol")
// and the answer documents beside it.
struct KVKIT_EXPORT Solution {
    // For `section`: its id and the file name B + ".kvsol"; no user, folder or answers.
    static Solution createSolution(Section const& section);

    QDir dir() const;
    bool isValid() const;
    // The same case ids and versions in the same order; nothing else is compared.
    bool isEqual(Solution const& other) const;
    // This solution's section id, file name and user name in the folder `dirPath`, no answers.
    Solution cloneHeader(QString const& dirPath) const;
    // The index of the held answer for that case when `answer` supersedes it, -1 when it does
    // not, the number of answers when the case is not held. A final answer supersedes every other
    // one and is superseded by none; otherwise the higher version wins. Answers of one version
    // are told apart by their documents only, which merge looks at (tiesToSettle).
    int indexOfOldAnswer(Answer const& answer) const;
    // The same with `firstIndexes` as firstAnswerIndexes gives them for this solution's answers,
    // kept up to date by the caller as answers are added.
    int indexOfOldAnswer(Answer const& answer, QHash<QUuid, int> const& firstIndexes) const;
    // Whether every answer's document is its own: no two answers name one document and none names
    // the solution file (names compared as Windows takes them, in either letter case), and, when
    // `section` is given, every answer is to one of its cases. No answer is taken from a solution
    // that fails this.
    bool ownsItsDocuments(Section const* section = nullptr) const;
    // The first document name of `other`'s answers that is this solution's file or the document of
    // its answer to another case; a null string when there is none. A merge never takes such an
    // answer: its file would replace another answer's document.
    QString documentOfAnotherCase(Solution const& other) const;
    // Every document name by which ownsItsDocuments() fails, with the answers naming it: the
    // solution file's first, then in the order first met. Empty when it holds. Linear in the
    // number of answers, for reading huge solutions.
    QList<SharedDocument> sharedDocuments() const;

    // Reads the solution file `fileName` in `dirPath`; false when it does not read, or when
    // readRecord does not give Read.
    bool open();
    // Takes the section id, the user name and the answers of a solution file's top-level object;
    // nothing is taken unless it gives Read.
    SolutionRecord readRecord(QJsonObject const& object);
    WriteResult save() const;
    // Moves the solution file and the answer documents into the existing folder `newDirPath`: all
    // of them or, when one cannot be moved, none (those moved before it are moved back), with
    // false.
    bool moveTo(QString const& newDirPath);

    int finalAnswersNum() const;
    // The final answers whose document file stands (documentFileStands): an entered answer whose
    // text is gone is no answer the learner can hand in.
    int finalAnswersWithDocumentNum() const;
    // The first answer for `c`, or the default answer.
    Answer answer(Case const& c) const;
    // The first answer for `c`, appended when there is none; valid until the list changes.
    Answer& addAnswer(Case const& c);
    // Takes over the newer answers of `other` with their documents, settles answers of one
    // version with different documents (below), restores the documents of
    // final answers as restoreDocuments does, then saves this solution. Nothing is taken from an
    // `other` that does not own its documents (false), nor an answer whose document name is one
    // documentOfAnotherCase gives. The documents are copied or, with DocumentTransfer::Move,
    // moved out of `other`'s folder.
    // Of two interim answers of one version with different documents the one whose document wins
    // is kept: a standing document beats none, a larger file a smaller one, and of one size the
    // greater SHA-256 of the bytes; both copies, merged either way, end with the same text. The
    // text given up is kept beside the winner in this folder (othertext.h), as is the incoming
    // text of an entered answer held here, which is never replaced.
    bool merge(Solution const& other, DocumentTransfer transfer = DocumentTransfer::Copy);

    // How many answers merge(other) would change: those it takes over, and the final answers held
    // by both whose document it brings back here (hasDocument here fails, there holds), and the
    // answers of one version whose documents it settles. Nothing is written.
    int answersToTakeFrom(Solution const& other) const;
    // The cases whose answers here and in `other` have one version and documents that a merge of
    // `other` would settle: one to take, or a text to keep beside that is not kept yet. Looks at
    // both documents of every such pair; reads them only when their sizes are equal. With
    // TieLook::Sizes nothing is read: the cases whose documents differ in size (or stand on one
    // side only), which a merge may settle, for a look at a slow folder that must stay cheap.
    // `lookedThere`, with TieLook::Sizes, gives the sizes of `other`'s documents found already.
    QSet<QUuid> tiesToSettle(Solution const& other, TieLook look = TieLook::Contents,
        DocumentLooks const* lookedThere = nullptr) const;
    // isEqual, and nothing for a merge of `other` to settle (tiesToSettle is empty).
    bool isSettledWith(Solution const& other) const;
    // The files in this folder that keep other texts of the answer's document (othertext.h).
    QStringList otherTextFilesOf(Answer const& answer) const;

    // Whether the answer's document lies inside the solution folder and reads as a document.
    bool hasDocument(Answer const& answer) const;
    // When this solution holds the final answer to the case without its document and `other`
    // holds it final with one, copies that document here; the answers stay as they are. Nothing is
    // copied from an `other` that does not own its documents. False only when such a copy failed.
    bool restoreDocument(Solution const& other, QUuid const& caseId) const;
    // restoreDocument for every answer of this solution.
    bool restoreDocuments(Solution const& other) const;
    // restoreDocument for every final answer whose document file is gone: no regular, non-empty
    // file of at most MaxDocumentFileSize bytes stands by its name inside the folder. One look at
    // each file, nothing read, so that a login does not read every document of a shared folder;
    // a file that is there but does not read as a document is left to restoreDocument.
    // `lookedHere` tells of this folder's documents found already; only the others are looked at.
    bool restoreLostDocuments(Solution const& other, DocumentLooks const* lookedHere = nullptr) const;
    // Whether a regular, non-empty file of at most MaxDocumentFileSize bytes stands by the
    // answer's document name inside the folder; one look at the file, nothing read.
    bool documentFileStands(Answer const& answer) const;

    // Every solution that opens under `folder`, at any depth, in name order.
    static QList<Solution> findAll(QString const& folder);

    QUuid sectionId;
    QString fileName;
    QString userName;
    QString dirPath;
    QList<Answer> answers;
};
