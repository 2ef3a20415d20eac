#pragma once

#include "case.h"
#include "section.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTextDocument;
class QUndoStack;

// A section as the editor holds it: the record, and each case's two documents (and the total
// document) as text documents being edited. Nothing reaches the disk before save(), except the
// pictures, which are copied into the section folder when chosen.
//
// Every change is one step of one undo stack, in the order made: the section's name and
// description, cases added, removed, moved and renamed, pictures chosen, placed and removed, and
// each undo step of a document's own (typing is merged into steps by the document, as a text
// editor merges it). A removed case keeps its documents until the section is closed, so that
// undoing the removal brings them back as they were.
class SectionDraft : public QObject {
    Q_OBJECT

public:
    struct DraftCase {
        Case record;
        QTextDocument* question = nullptr;
        QTextDocument* answer = nullptr;
    };

    // Why a save stopped, and at which file.
    struct SaveResult {
        enum Failure {
            None,
            // A name of the section leads out of its folder; nothing was written.
            Outside,
            // The folder or the file could not be written.
            WriteFailed,
        };
        Failure failure = None;
        QString filePath;
        bool ok() const { return failure == None; }
    };

    explicit SectionDraft(QObject* parent = nullptr);

    // A new section named `name` for the file `filePath` (nothing written yet).
    void create(QString const& filePath, QString const& name);
    // Takes a section as it was opened and reads its documents; a document that cannot be read
    // starts empty.
    void load(Section const& section);

    // The section with its cases as they are now.
    Section section() const;
    // The section as a save now would write it (the afterword named only when it has text), and
    // the HTML of each of its documents by file name: what the remarks check before a save.
    Section sectionAsSaved() const;
    QHash<QString, QString> documentsAsSaved() const;
    QString filePath() const { return m_section.filePath; }
    QDir dir() const { return m_section.dir(); }

    void setName(QString const& name);
    void setDescription(QString const& description);
    void giveFreshId();

    int caseCount() const { return m_cases.size(); }
    DraftCase const& caseAt(int index) const { return m_cases.at(index); }
    // Appends a case named `name` with empty documents; its index, or -1 when no document
    // names are free.
    int addCase(QString const& name);
    // The case's documents are removed from the disk with the next successful save.
    void removeCase(int index);
    void moveCase(int from, int to);
    void renameCase(int index, QString const& name);
    void setQuestionImage(int index, CaseImage const& image);
    void setAnswerImage(int index, CaseImage const& image);

    QTextDocument* totalDocument() const { return m_total; }

    QUndoStack* undoStack() const { return m_undo; }
    void undo();
    void redo();

    bool isModified() const;
    // Whether the unsaved changes reach what learners who answered have seen: cases added,
    // removed or moved, a document or a picture changed (not a renamed section or case).
    bool changesWhatLearnersSaw() const;
    // Writes every document and then the section file, each whole or not at all, making the
    // section's folder first when it is not there yet. On failure the draft stays as it is, to be
    // saved again.
    SaveResult save();

signals:
    void modificationChanged();
    // Anything changed: a document's text, a case, a picture, the name or the description.
    void contentChanged();
    // An undo or a redo changed the section's record: its name, description or cases; the case
    // at `caseIndex` (or -1) is the one it touched.
    void recordRestored(int caseIndex);
    // An undo or a redo changed the text of `document`.
    void documentRestored(QTextDocument* document);

private:
    class Change;
    class DocumentStep;
    // What a step of the record changes: everything but the documents' texts.
    struct State {
        QString name;
        QString description;
        QList<DraftCase> cases;
    };
    // Kinds of steps that merge with the one before when they touch the same case.
    enum MergeKind {
        NoMerge = -1,
        NameMerge = 1,
        DescriptionMerge,
        CaseNameMerge,
        QuestionPictureMerge,
        AnswerPictureMerge
    };
    // Which case to show after the step is undone and after it is done.
    struct Shown {
        int afterUndo;
        int afterRedo;
    };

    State state() const;
    void restore(State const& state, int caseIndex);
    // Makes `after` the draft's state as one undo step named `text`; `startsStep` keeps it from
    // merging into the step before of the same kind.
    void change(QString const& text, State const& after, Shown shown, MergeKind merge = NoMerge,
        bool startsStep = false);
    void takeDocumentStep(QTextDocument* document);
    void setImage(int index, bool question, CaseImage const& image);
    QStringList filesInUse() const;
    QTextDocument* newDocument(QString const& html);
    void clear();
    void setChanged();
    void setSaved();
    QString outsideName() const;
    bool writeDocuments(SaveResult& result);

    Section m_section;
    QList<DraftCase> m_cases;
    QTextDocument* m_total = nullptr;
    // Every document made for this section, shown or held by an undo step; all go at clear().
    QList<QTextDocument*> m_documents;
    QUndoStack* m_undo;
    // The cases as the files have them after the last load or save; what learners saw.
    QList<Case> m_savedCases;
    // The documents the section's files name (cases and total) after the last load or save.
    QStringList m_savedFiles;
    // A change made outside the undo stack: a new section, a fresh id.
    bool m_changed = false;
};
