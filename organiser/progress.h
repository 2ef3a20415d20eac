#pragma once

#include "solution.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

// Something the organiser should know about a file that was read, or could not be.
struct Note {
    QString filePath;
    QString text;
};

// One learner's work on one section, gathered from every folder read: per case the answer that
// wins by the merge rules, and where its document lies.
struct LearnerWork {
    QString userName;
    QUuid sectionId;
    // The winning answers, in the order they were first met.
    Solution answers;
    // The folder that holds the document of each winning answer, by case id.
    QHash<QUuid, QString> documentFolders;
    QDateTime lastChange;
    // The first solution file read for it, to point at in notes.
    QString firstFile;
};

// The learners' work in solutions folders laid out as the shared one (user, then solution
// folders). Solutions are read one at a time and only their answer lists are kept; documents are
// not read here.
class ProgressTable {
public:
    // Reads every solution below `root`; what cannot be used becomes a note.
    void addFolder(QString const& root);

    QList<LearnerWork> const& works() const { return m_works; }
    LearnerWork const* find(QString const& userName, QUuid const& sectionId) const;
    QList<Note> const& notes() const { return m_notes; }

private:
    void addSolutionsBelow(QString const& folder, QString const& canonical, QString const& relative,
        QString const& canonicalRoot, QSet<QString>& visited);
    void addSolutionFile(QString const& folder, QFileInfo const& file, QString const& relative);
    void take(Solution const& solution, QString const& filePath, QDateTime const& changed);

    QList<LearnerWork> m_works;
    QHash<QPair<QString, QUuid>, int> m_index;
    QList<Note> m_notes;
};
