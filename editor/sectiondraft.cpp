/*
 * Keeps a section under edit in memory: its record, and a text document for each question, each
 * answer and the afterword. Record changes and typing go onto one undo stack, the former as states
 * before and after, the latter as steps that call the document's own undo. States hold pointers to
 * the documents, so the documents of a removed case live until the draft is cleared and an undo
 * brings them back with their text. create or load fills the draft; save writes the documents,
 * then the section file, and then deletes files no longer named.
 */
#include "sectiondraft.h"

#include "fileutils.h"
#include "folderdocument.h"
#include "htmlfile.h"
#include "htmlwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

namespace {

QString const renameSectionText = QStringLiteral("Название раздела");
QString const describeText = QStringLiteral("Описание раздела");
QString const addCaseText = QStringLiteral("Добавление кейса");
QString const removeCaseText = QStringLiteral("Удаление кейса");
QString const moveCaseText = QStringLiteral("Перемещение кейса");
QString const renameCaseText = QStringLiteral("Название кейса");
QString const pictureText = QStringLiteral("Рисунок");
QString const typingText = QStringLiteral("Правка текста");

// What learners who answered have seen of a case: all but its name.
bool sameForLearners(Case a, Case const& b)
{
    a.name = b.name;
    return a.id == b.id && a.questionFileName == b.questionFileName && a.answerFileName == b.answerFileName
        && a.questionImage == b.questionImage && a.answerImage == b.answerImage;
}

} // namespace

// One step of the record: the state before and after. Its first redo, on the push, finds the
// draft already changed and restores nothing.
class SectionDraft::Change : public QUndoCommand {
public:
    Change(SectionDraft* draft, QString const& text, State before, State after, Shown shown, MergeKind merge,
        bool startsStep)
        : QUndoCommand(text)
        , m_draft(draft)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_shown(shown)
        , m_merge(merge)
        , m_startsStep(startsStep)
    {
    }

    void undo() override { m_draft->restore(m_before, m_shown.afterUndo); }
    void redo() override
    {
        if (m_pushed)
            m_draft->restore(m_after, m_shown.afterRedo);
        m_pushed = true;
    }
    int id() const override { return m_merge; }
    // Typing a name, or choosing a picture and then its place and size, is one step.
    bool mergeWith(QUndoCommand const* other) override
    {
        // QUndoStack offers only commands with an equal id, so the cast relies on the merging ids
        // belonging to Change alone.
        auto const* next = static_cast<Change const*>(other);
        // Steps on different cases stay apart: renaming case 2 and then case 3 gives two steps.
        if (next->m_startsStep || next->m_shown.afterRedo != m_shown.afterRedo)
            return false;
        // m_before is kept, so one undo goes back to the state ahead of the first merged change.
        m_after = next->m_after;
        return true;
    }

private:
    SectionDraft* m_draft;
    State m_before;
    State m_after;
    Shown m_shown;
    MergeKind m_merge;
    bool m_startsStep;
    bool m_pushed = false;
};

// One undo step of a document's own, undone and redone by the document itself.
class SectionDraft::DocumentStep : public QUndoCommand {
public:
    DocumentStep(SectionDraft* draft, QTextDocument* document)
        : QUndoCommand(typingText)
        , m_draft(draft)
        , m_document(document)
    {
    }

    void undo() override
    {
        // The document's own undo does not announce a new command, so no further step lands on the
        // stack from here.
        m_document->undo();
        emit m_draft->documentRestored(m_document);
    }
    void redo() override
    {
        // On the push the typing is already in the document, so only a later redo has to repeat
        // it.
        if (m_pushed) {
            m_document->redo();
            emit m_draft->documentRestored(m_document);
        }
        m_pushed = true;
    }

private:
    SectionDraft* m_draft;
    QTextDocument* m_document;
    bool m_pushed = false;
};

SectionDraft::SectionDraft(QObject* parent)
    : QObject(parent)
    , m_undo(new QUndoStack(this))
{
    // isModified and the save use m_total without a null test, so even an unfilled draft needs an
    // afterword document.
    m_total = newDocument(QString());
    connect(m_undo, &QUndoStack::cleanChanged, this, &SectionDraft::modificationChanged);
}

void SectionDraft::create(QString const& filePath, QString const& name)
{
    clear();
    // Has to precede newDocument, which takes the document's folder from m_section.
    m_section = Section::createSection(filePath);
    m_section.name = name;
    m_total = newDocument(QString());
    // No undo step stands for the creation, so this flag alone makes the new section count as
    // unsaved.
    m_changed = true;
    emit modificationChanged();
}

void SectionDraft::load(Section const& section)
{
    clear();
    m_section = section;
    QDir const folder = section.dir();
    for (Case const& c : section.cases) {
        DraftCase draft;
        draft.record = c;
        draft.question = newDocument(readHTML(folder, c.questionFileName));
        draft.answer = newDocument(readHTML(folder, c.answerFileName));
        m_cases.append(draft);
    }
    m_total
        = newDocument(section.totalFileName.isEmpty() ? QString() : readHTML(folder, section.totalFileName));
    // The baseline of the last save: the cases serve changesWhatLearnersSaw, and the file names
    // tell the next save what may be deleted.
    m_savedCases = section.cases;
    m_savedFiles = filesInUse();
    m_changed = false;
    emit modificationChanged();
}

Section SectionDraft::section() const
{
    Section section = m_section;
    // Edits go to m_cases; the list in m_section does not follow them and is replaced here.
    section.cases.clear();
    for (DraftCase const& c : m_cases)
        section.cases.append(c.record);
    return section;
}

// Foretells the afterword's file name by the rule writeDocuments uses, leaving the draft as it is:
// none for an empty text, a made one for a text without a name.
Section SectionDraft::sectionAsSaved() const
{
    Section saved = section();
    if (m_total->isEmpty())
        saved.totalFileName.clear();
    else if (saved.totalFileName.isEmpty())
        saved.totalFileName = saved.makeTotalFileName();
    return saved;
}

QHash<QString, QString> SectionDraft::documentsAsSaved() const
{
    QHash<QString, QString> documents;
    for (DraftCase const& c : m_cases) {
        documents.insert(c.record.questionFileName, c.question->toHtml());
        documents.insert(c.record.answerFileName, c.answer->toHtml());
    }
    if (!m_total->isEmpty())
        documents.insert(sectionAsSaved().totalFileName, m_total->toHtml());
    return documents;
}

SectionDraft::State SectionDraft::state() const
{
    // Copies the records but only the pointers to the documents, so restoring a state leaves their
    // text alone. The section's id is not part of it.
    return { m_section.name, m_section.description, m_cases };
}

void SectionDraft::restore(State const& restored, int caseIndex)
{
    m_section.name = restored.name;
    m_section.description = restored.description;
    m_cases = restored.cases;
    // An index past the end falls back to the last case: redoing the removal of case index 2 of
    // three asks for 2 and shows 1. A -1 passes through and means no case.
    emit recordRestored(caseIndex < m_cases.size() ? caseIndex : m_cases.size() - 1);
    emit modificationChanged();
    emit contentChanged();
}

void SectionDraft::change(
    QString const& text, State const& after, Shown shown, MergeKind merge, bool startsStep)
{
    // The old state must be taken before the fields are overwritten. The push runs redo at once,
    // which restores nothing the first time.
    State before = state();
    m_section.name = after.name;
    m_section.description = after.description;
    m_cases = after.cases;
    m_undo->push(new Change(this, text, std::move(before), after, shown, merge, startsStep));
    // The stack reports only a switch between clean and changed, so later changes have to be
    // announced here.
    emit modificationChanged();
    emit contentChanged();
}

void SectionDraft::undo()
{
    m_undo->undo();
}

void SectionDraft::redo()
{
    m_undo->redo();
}

void SectionDraft::setName(QString const& name)
{
    // An equal name must not reach the stack: a push would add an empty step and discard the steps
    // waiting to be redone.
    if (m_section.name == name)
        return;
    State after = state();
    after.name = name;
    change(renameSectionText, after, { -1, -1 }, NameMerge);
}

void SectionDraft::setDescription(QString const& description)
{
    if (m_section.description == description)
        return;
    State after = state();
    after.description = description;
    change(describeText, after, { -1, -1 }, DescriptionMerge);
}

void SectionDraft::giveFreshId()
{
    m_section.id = QUuid::createUuid();
    // The id is changed outside the undo stack, so undo does not bring the old one back and the
    // draft has to be marked by hand.
    setChanged();
}

int SectionDraft::addCase(QString const& name)
{
    QString const prefix = m_section.nextCaseFilePrefix();
    // No free file prefix: nothing is changed and -1 is returned.
    if (prefix.isNull())
        return -1;
    DraftCase draft;
    draft.record = Case::createCase();
    draft.record.name = name;
    draft.record.questionFileName = Case::makeQuestionFileName(prefix);
    draft.record.answerFileName = Case::makeAnswerFileName(prefix);
    draft.question = newDocument(QString());
    draft.answer = newDocument(QString());
    State after = state();
    after.cases.append(draft);
    int const added = after.cases.size() - 1;
    // Undo shows the case before the new one, redo the new one: for a third case the pair is 1 and
    // 2, for a first case -1 and 0.
    change(addCaseText, after, { added - 1, added });
    return m_cases.size() - 1;
}

void SectionDraft::removeCase(int index)
{
    // The index must be valid. The case's files stay on disk until the next save, and the stored
    // state keeps its documents for an undo.
    State after = state();
    after.cases.removeAt(index);
    change(removeCaseText, after, { index, index });
}

void SectionDraft::moveCase(int from, int to)
{
    State after = state();
    after.cases.move(from, to);
    // The shown case follows the moved one: back at its old place after an undo, at its new one
    // after a redo.
    change(moveCaseText, after, { from, to });
}

void SectionDraft::renameCase(int index, QString const& name)
{
    if (m_cases.at(index).record.name == name)
        return;
    State after = state();
    after.cases[index].record.name = name;
    change(renameCaseText, after, { index, index }, CaseNameMerge);
}

void SectionDraft::setQuestionImage(int index, CaseImage const& image)
{
    setImage(index, true, image);
}

void SectionDraft::setAnswerImage(int index, CaseImage const& image)
{
    setImage(index, false, image);
}

void SectionDraft::setImage(int index, bool question, CaseImage const& image)
{
    Case const& record = m_cases.at(index).record;
    CaseImage const& before = question ? record.questionImage : record.answerImage;
    if (before == image)
        return;
    State after = state();
    Case& changed = after.cases[index].record;
    (question ? changed.questionImage : changed.answerImage) = image;
    // A new picture starts a step; its place and size, tuned after, belong to it.
    bool const newPicture = before.fileName != image.fileName;
    // Question and answer pictures have merge kinds of their own, so tuning one never joins a step
    // of the other. newPicture is worked out before this call because `before` refers into
    // m_cases, which the call replaces.
    change(pictureText, after, { index, index }, question ? QuestionPictureMerge : AnswerPictureMerge,
        newPicture);
}

bool SectionDraft::changesWhatLearnersSaw() const
{
    // Equal sizes are needed before the loop compares by position; cases that only changed places
    // therefore count as a change too.
    if (m_savedCases.size() != m_cases.size() || m_total->isModified())
        return true;
    for (int i = 0; i < m_cases.size(); ++i) {
        DraftCase const& c = m_cases.at(i);
        if (!sameForLearners(c.record, m_savedCases.at(i)) || c.question->isModified()
            || c.answer->isModified())
            return true;
    }
    return false;
}

bool SectionDraft::isModified() const
{
    // Three sources are asked: the flag for changes made outside the stack, the stack itself, and
    // the documents' own flags.
    if (m_changed || !m_undo->isClean() || m_total->isModified())
        return true;
    for (DraftCase const& c : m_cases)
        if (c.question->isModified() || c.answer->isModified())
            return true;
    return false;
}

SectionDraft::SaveResult SectionDraft::save()
{
    SaveResult result;
    // All names are checked before the first write, so a refusal leaves the disk untouched.
    QString const outside = outsideName();
    if (!outside.isNull()) {
        result.failure = SaveResult::Outside;
        result.filePath = outside;
        return result;
    }
    // A new section's folder, named in the dialog, is made with the first save; when it cannot be,
    // the first document's write says which file failed.
    QDir().mkpath(dir().absolutePath());
    if (!writeDocuments(result))
        return result;
    // Must follow writeDocuments, which settles the afterword's file name that this record
    // carries.
    if (!section().save()) {
        result.failure = SaveResult::WriteFailed;
        result.filePath = m_section.filePath;
        return result;
    }
    // The documents of removed cases (and an emptied afterword) go only now that the section file
    // no longer names them; a name that leads out is left alone.
    QDir const folder = dir();
    QStringList const inUse = filesInUse();
    // With a, b and c saved earlier and only a and b still in use, c is deleted. After a failed
    // save m_savedFiles is unchanged, so a later save still knows what to delete.
    for (QString const& name : qAsConst(m_savedFiles)) {
        QString const path = pathInside(folder, name);
        if (!path.isNull() && !inUse.contains(name))
            QFile::remove(path);
    }
    setSaved();
    return result;
}

QTextDocument* SectionDraft::newDocument(QString const& html)
{
    // What the HTML names is read only from the section folder, as the client reads it.
    auto* document = new FolderDocument(this);
    document->setFolder(m_section.dir());
    document->setHtml(html);
    document->setModified(false);
    // Connected only after the text is in, so filling the document neither signals a change nor
    // adds an undo step.
    connect(document, &QTextDocument::modificationChanged, this, &SectionDraft::modificationChanged);
    connect(
        document, &QTextDocument::undoCommandAdded, this, [this, document]() { takeDocumentStep(document); });
    connect(document, &QTextDocument::contentsChanged, this, &SectionDraft::contentChanged);
    // The draft keeps every document here, including those of removed cases that only undo steps
    // still point to.
    m_documents.append(document);
    return document;
}

void SectionDraft::takeDocumentStep(QTextDocument* document)
{
    // One step for each undo level the document adds, so the document's history and the stack move
    // together.
    m_undo->push(new DocumentStep(this, document));
}

QStringList SectionDraft::filesInUse() const
{
    QStringList names;
    for (DraftCase const& c : m_cases)
        names << c.record.questionFileName << c.record.answerFileName;
    if (!m_section.totalFileName.isEmpty())
        names << m_section.totalFileName;
    return names;
}

void SectionDraft::clear()
{
    // The steps first: they name the documents.
    m_undo->clear();
    m_cases.clear();
    qDeleteAll(m_documents);
    m_documents.clear();
    // Callers must give m_total a new document before anything else reads it, as create and load
    // do.
    m_total = nullptr;
    m_savedCases.clear();
    m_savedFiles.clear();
}

void SectionDraft::setChanged()
{
    m_changed = true;
    emit modificationChanged();
}

void SectionDraft::setSaved()
{
    m_changed = false;
    m_savedCases = section().cases;
    m_savedFiles = filesInUse();
    // QUndoStack does not merge into a step at the clean mark, so a name typed further after a
    // save starts a new step and undo can stop at the saved state.
    m_undo->setClean();
    for (DraftCase const& c : qAsConst(m_cases)) {
        c.question->setModified(false);
        c.answer->setModified(false);
    }
    m_total->setModified(false);
    emit modificationChanged();
}

// The first name that the save would write which leads out of the section folder, or null.
QString SectionDraft::outsideName() const
{
    QDir const folder = dir();
    QStringList names;
    for (DraftCase const& c : m_cases)
        names << c.record.questionFileName << c.record.answerFileName;
    // Uses the same rule for a missing afterword name as writeDocuments, so the name checked is
    // the one written.
    if (!m_total->isEmpty())
        names << (m_section.totalFileName.isEmpty() ? m_section.makeTotalFileName()
                                                    : m_section.totalFileName);
    for (QString const& name : qAsConst(names))
        if (pathInside(folder, name).isNull())
            return name;
    if (pathInside(folder, QFileInfo(m_section.filePath).fileName()).isNull())
        return m_section.filePath;
    return QString();
}

bool SectionDraft::writeDocuments(SaveResult& result)
{
    QDir const folder = dir();
    // `result` is captured by reference, so the failure and its path reach save. The first failed
    // write ends the loop below, and documents already written stay written.
    auto write = [&result, &folder](QString const& name, QTextDocument* document) {
        QString const path = pathInside(folder, name);
        if (writeHTML(path, document))
            return true;
        result.failure = SaveResult::WriteFailed;
        result.filePath = path;
        return false;
    };
    for (DraftCase const& c : qAsConst(m_cases))
        if (!write(c.record.questionFileName, c.question) || !write(c.record.answerFileName, c.answer))
            return false;
    if (m_total->isEmpty()) {
        // An emptied afterword is no longer offered; its file goes with the save.
        m_section.totalFileName.clear();
        return true;
    }
    QString const totalName
        = m_section.totalFileName.isEmpty() ? m_section.makeTotalFileName() : m_section.totalFileName;
    if (!write(totalName, m_total))
        return false;
    // Recorded only after the write succeeded, so a failure does not leave the section naming an
    // afterword file that was never written.
    m_section.totalFileName = totalName;
    return true;
}
