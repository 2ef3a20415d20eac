#pragma once

#include "kvkit_export.h"
#include "solution.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

// Something the organiser should know about a file that was read, or could not be.
struct KVKIT_EXPORT Note {
    QString filePath;
    QString text;
};

// Answers of one solution file that name one document (or the solution file itself): which text
// is whose cannot be told, so none of them is taken into the learner's work.
struct KVKIT_EXPORT UntrustedAnswers {
    QString solutionFile;
    SharedDocument document;
    QList<Answer> answers;
};

// A file keeping another text of an answer's document, left there by a merge of two copies that
// held different texts of one version.
struct KVKIT_EXPORT OtherText {
    Answer answer;
    QString filePath;
};

// One learner's work on one section, gathered from every folder read: per case the answer that
// wins by the merge rules, and where its document lies.
struct KVKIT_EXPORT LearnerWork {
    QString userName;
    QUuid sectionId;
    // The winning answers, in the order they were first met.
    Solution answers;
    // Where the answer to each case stands in `answers`.
    QHash<QUuid, int> answerIndexes;
    // The winning answer to the case, the default answer when there is none.
    Answer answerTo(QUuid const& caseId) const
    {
        int const index = answerIndexes.value(caseId, -1);
        return index < 0 ? Answer() : answers.answers.at(index);
    }
    // The folder that holds the document of the winning answer to `caseId`.
    QString documentFolder(QUuid const& caseId) const
    {
        return otherDocumentFolders.value(caseId, firstFolder);
    }
    // The folder of the first solution read, which holds the documents of most answers if not all.
    QString firstFolder;
    // The folders of the documents that lie elsewhere, by case id.
    QHash<QUuid, QString> otherDocumentFolders;
    // Milliseconds since the epoch (UTC) of the newest of its solution files, -1 when unknown. The
    // documents need no look: every writer of a solution writes its documents first.
    qint64 lastChange = -1;
    // The first solution file read for it, to point at in notes.
    QString firstFile;
    // Every solution file read for it, in the order read: the feedback files lie beside them.
    QStringList solutionFiles;
    // What was left out of `answers`, in the order read.
    QList<UntrustedAnswers> untrusted;
    // The left-out answers with one to `caseId`, null when there is none.
    UntrustedAnswers const* untrustedFor(QUuid const& caseId) const;
};

// The learners' work in solutions folders laid out as the shared one (user, then solution
// folders). Solutions are read one at a time and only their answer lists are kept; documents are
// not read here.
class KVKIT_EXPORT ProgressTable {
public:
    // Reads every solution below `root`; what cannot be used becomes a note.
    void addFolder(QString const& root);

    QList<LearnerWork> const& works() const { return m_works; }
    LearnerWork const* find(QString const& userName, QUuid const& sectionId) const;
    QList<Note> const& notes() const { return m_notes; }
    // The files that keep other texts of the documents of `work`'s answers (othertext.h) beside
    // them in the folders that hold them, as the walk's listings found them: nothing is looked up
    // for it. In the order of the answers.
    QList<OtherText> otherTexts(LearnerWork const& work) const;

private:
    void addSolutionsBelow(QString const& folder, QString const& canonical, QString const& relative,
        QString const& canonicalRoot, QSet<QString>& visited);
    // `dirFd` is the open `folder` where the platform gives one, -1 otherwise.
    void addSolutionFile(int dirFd, QString const& folder, QString const& fileName, QString const& readPath,
        QString const& relative);
    void take(Solution const& solution, QString const& filePath, qint64 changed);

    QList<LearnerWork> m_works;
    QHash<QPair<QString, QUuid>, int> m_index;
    QList<Note> m_notes;
    // The names of the files in each folder walked whose names mark them as other texts.
    QHash<QString, QSet<QString>> m_otherTextNames;
};
