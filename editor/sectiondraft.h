#pragma once

#include "case.h"
#include "section.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTextDocument;

// A section as the editor holds it: the record, and each case's two documents (and the total
// document) as text documents being edited. Nothing reaches the disk before save(), except the
// pictures, which are copied into the section folder when chosen.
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

    // A new section for the file `filePath` (nothing written yet).
    void create(QString const& filePath);
    // Takes a section as it was opened and reads its documents; a document that cannot be read
    // starts empty.
    void load(Section const& section);

    // The section with its cases as they are now.
    Section section() const;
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

private:
    QTextDocument* newDocument(QString const& html);
    void clear();
    void setChanged();
    void setSaved();
    QString outsideName() const;
    bool writeDocuments(SaveResult& result);

    Section m_section;
    QList<DraftCase> m_cases;
    QTextDocument* m_total = nullptr;
    QStringList m_removedFiles;
    bool m_changed = false;
    bool m_casesChanged = false;
};
