#pragma once

#include "progresstable.h"
#include "section.h"

#include <QString>
#include <QStringList>

// Which learners have answered a section, as the training's shared solutions folder holds their
// work: the client files a learner's answers under the section's id in a solution file named
// after the section file, so two sections that share an id are told apart by that name. Answers
// kept only on the learners' computers cannot be seen from here.
class LearnersAnswers {
public:
    // How long a read waits for the shared folder before it counts as not found.
    static constexpr int defaultTimeoutMs = 3000;

    // Reads the work in `solutionsFolder`; an empty or missing folder gives no learner at all. The
    // folder may lie on a file server that hangs: it is read on a thread of its own and waited for
    // at most `timeoutMs`, the window painting meanwhile and the organiser's input held back.
    // Unanswered by then, it counts as not found, and its late answer is dropped.
    static LearnersAnswers read(QString const& solutionsFolder, int timeoutMs = defaultTimeoutMs);
    // How many reads are still running, those given up on too.
    static int runningReads();

    bool hasFolder() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }
    // The learners with at least one answer to `section`, in name order.
    QStringList learnersOf(Section const& section) const;

private:
    QString m_folder;
    ProgressTable m_table;
};

// The shared solutions folder of the training whose sections folder is `sectionsFolder`: the one
// that `settingsFile` names when its sections folder is that one, otherwise that of the nearest
// "Settings.json" above the sections folder that names it. Empty when none is found.
QString solutionsFolderFor(QString const& sectionsFolder, QString const& settingsFile);
