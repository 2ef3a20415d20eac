#pragma once

#include "feedback.h"
#include "progresstable.h"
#include "section.h"

#include <QHash>
#include <QList>
#include <QString>

// One line of the overview: a learner and a section, with what the learner has done in it.
struct ReportRow {
    // Empty for a learner in no group.
    QString groupName;
    QString userName;
    int sectionIndex = 0;
    // Null when the learner has not started the section.
    LearnerWork const* work = nullptr;
    // Final and interim answers to cases the section has; answers to other cases, and those left
    // out for sharing a document, are not counted.
    int entered = 0;
    int interim = 0;
    int cases = 0;
    // The organiser's reviews of the learner's entered answers as they stand now, by case id, from
    // the review store (addReviews); a feedback file in the learner's folder does not count.
    QHash<QUuid, FeedbackEntry> reviews;
    int passed = 0;
    int notPassed = 0;
};

// What report shows: the sections, the overview rows (by group, then learners without one) and
// the notes on files that could not be used.
struct Report {
    // The training folder, against which the page shows the notes' paths.
    QString trainingFolder;
    QList<Section> sections;
    QList<ReportRow> rows;
    QList<Note> notes;
};

// The overview of `table` for the sections and groups of the training.
Report buildReport(QList<Section> const& sections, QString const& groupsFile, ProgressTable const& table);

// "завершён", "начат" or "не начат".
QString stateOf(ReportRow const& row);
// The time of the last change as the overview shows it, empty when the section was not started.
QString lastChangeOf(ReportRow const& row);
// The answers of `work` to cases that `section` no longer has.
QList<Answer> answersOutside(LearnerWork const& work, Section const& section);
