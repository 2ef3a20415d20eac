#include "sectiondraft.h"

#include "fileutils.h"
#include "folderdocument.h"
#include "htmlfile.h"
#include "htmlwriter.h"

#include <QFile>
#include <QFileInfo>

SectionDraft::SectionDraft(QObject* parent)
    : QObject(parent)
{
    m_total = newDocument(QString());
}

void SectionDraft::create(QString const& filePath)
{
    clear();
    m_section = Section::createSection(filePath);
    m_total = newDocument(QString());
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
    m_changed = false;
    emit modificationChanged();
}

Section SectionDraft::section() const
{
    Section section = m_section;
    section.cases.clear();
    for (DraftCase const& c : m_cases)
        section.cases.append(c.record);
    return section;
}

void SectionDraft::setName(QString const& name)
{
    if (m_section.name == name)
        return;
    m_section.name = name;
    setChanged();
}

void SectionDraft::setDescription(QString const& description)
{
    if (m_section.description == description)
        return;
    m_section.description = description;
    setChanged();
}

void SectionDraft::giveFreshId()
{
    m_section.id = QUuid::createUuid();
    setChanged();
}

int SectionDraft::addCase(QString const& name)
{
    QString const prefix = m_section.nextCaseFilePrefix();
    if (prefix.isNull())
        return -1;
    DraftCase draft;
    draft.record = Case::createCase();
    draft.record.name = name;
    draft.record.questionFileName = Case::makeQuestionFileName(prefix);
    draft.record.answerFileName = Case::makeAnswerFileName(prefix);
    draft.question = newDocument(QString());
    draft.answer = newDocument(QString());
    m_cases.append(draft);
    m_casesChanged = true;
    setChanged();
    return m_cases.size() - 1;
}

void SectionDraft::removeCase(int index)
{
    DraftCase const removed = m_cases.takeAt(index);
    m_removedFiles << removed.record.questionFileName << removed.record.answerFileName;
    delete removed.question;
    delete removed.answer;
    m_casesChanged = true;
    setChanged();
}

void SectionDraft::moveCase(int from, int to)
{
    m_cases.move(from, to);
    m_casesChanged = true;
    setChanged();
}

void SectionDraft::renameCase(int index, QString const& name)
{
    if (m_cases.at(index).record.name == name)
        return;
    m_cases[index].record.name = name;
    setChanged();
}

void SectionDraft::setQuestionImage(int index, CaseImage const& image)
{
    if (m_cases.at(index).record.questionImage == image)
        return;
    m_cases[index].record.questionImage = image;
    m_casesChanged = true;
    setChanged();
}

void SectionDraft::setAnswerImage(int index, CaseImage const& image)
{
    if (m_cases.at(index).record.answerImage == image)
        return;
    m_cases[index].record.answerImage = image;
    m_casesChanged = true;
    setChanged();
}

bool SectionDraft::changesWhatLearnersSaw() const
{
    if (m_casesChanged || m_total->isModified())
        return true;
    for (DraftCase const& c : m_cases)
        if (c.question->isModified() || c.answer->isModified())
            return true;
    return false;
}

bool SectionDraft::isModified() const
{
    if (m_changed || m_total->isModified())
        return true;
    for (DraftCase const& c : m_cases)
        if (c.question->isModified() || c.answer->isModified())
            return true;
    return false;
}

SectionDraft::SaveResult SectionDraft::save()
{
    SaveResult result;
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
    if (!section().save()) {
        result.failure = SaveResult::WriteFailed;
        result.filePath = m_section.filePath;
        return result;
    }
    // Only now that no case names them any longer; a name that leads out is left alone.
    QDir const folder = dir();
    QStringList inUse;
    for (DraftCase const& c : qAsConst(m_cases))
        inUse << c.record.questionFileName << c.record.answerFileName;
    for (QString const& name : qAsConst(m_removedFiles)) {
        QString const path = pathInside(folder, name);
        if (!path.isNull() && !inUse.contains(name))
            QFile::remove(path);
    }
    m_removedFiles.clear();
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
    connect(document, &QTextDocument::modificationChanged, this, &SectionDraft::modificationChanged);
    return document;
}

void SectionDraft::clear()
{
    for (DraftCase const& c : qAsConst(m_cases)) {
        delete c.question;
        delete c.answer;
    }
    m_cases.clear();
    delete m_total;
    m_total = nullptr;
    m_removedFiles.clear();
    m_casesChanged = false;
}

void SectionDraft::setChanged()
{
    m_changed = true;
    emit modificationChanged();
}

void SectionDraft::setSaved()
{
    m_changed = false;
    m_casesChanged = false;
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
        if (!m_section.totalFileName.isEmpty())
            m_removedFiles << m_section.totalFileName;
        m_section.totalFileName.clear();
        return true;
    }
    QString const totalName
        = m_section.totalFileName.isEmpty() ? m_section.makeTotalFileName() : m_section.totalFileName;
    if (!write(totalName, m_total))
        return false;
    m_removedFiles.removeAll(totalName);
    m_section.totalFileName = totalName;
    return true;
}
