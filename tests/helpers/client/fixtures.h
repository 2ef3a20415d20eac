#pragma once

#include "case.h"
#include "feedback.h"
#include "section.h"
#include "solution.h"
#include "solutionregistry.h"
#include "testfiles.h"
#include "workingfolder.h"

#include <QByteArray>
#include <QString>

// A fresh temporary working folder for the test's life (the local data folder is made in it),
// with the solution registry's user set.
class LearnerFolder : public WorkingFolder {
public:
    explicit LearnerFolder(QString const& userName = QStringLiteral("Иванов Иван"));
};

// A small UTF-8 HTML document of one paragraph.
QByteArray htmlDocument(QString const& text);

// A section whose folder holds its cases' documents; the section file itself is not written,
// the pages and the form take the record as it is.
class SectionFixture {
public:
    SectionFixture(QString const& folder, QString const& name);
    // Adds a case with its two documents; a null text writes no file for that document.
    Case addCase(QString const& name, QByteArray const& question, QByteArray const& answer);
    // Adds a case with small documents that name it.
    Case addCase(QString const& name);

    QString filePath(QString const& name) const;

    Section section;
};

// A learner's working folder with one section folder in it, "sections/first", where the tests of
// the pages and the training form start.
class LearnerWithSection {
public:
    explicit LearnerWithSection(
        QString const& sectionName, QString const& userName = QStringLiteral("Иванов Иван"));

    LearnerFolder work;
    SectionFixture fixture;
};

// As the login does: loads both places and waits, with the events running, until they agree;
// false when that took longer than `timeoutMs`.
bool loadBothPlaces(int timeoutMs = 30000);

// The user's solution of `section` as the shared folder (the settings' solutions path) holds it
// on disk; invalid when there is none.
Solution sharedSolutionOnDisk(Section const& section);

// The section's shared solution on disk, made answerless (and saved) when there is none; invalid
// when it cannot be made.
Solution sharedSolutionMadeOnDisk(Section const& section);

// Writes an answer to `c` into the shared folder on disk, as another computer of the same user
// does: the document (unless null) and the answer with `version`, into the section's shared
// solution, made when there is none. The client learns of it when it next reads that solution.
bool storeSharedAnswer(Section const& section, Case const& c, QByteArray const& document, int version);

// Stores an answer to `c` in the solution of `place` through the registry: the answer document
// (unless null) and the answer with `version`.
bool storeAnswerIn(SolutionRegistry::SolutionPlace place, Section const& section, Case const& c,
    QByteArray const& document, int version);
bool storeLocalAnswer(Section const& section, Case const& c, QByteArray const& document, int version);

// The mentor's feedback on the current user's shared answer to `c`, as the organiser's tool sends
// it: an entry naming that answer as it lies in the shared folder now.
FeedbackEntry feedbackOn(Section const& section, Case const& c, Verdict verdict, QString const& comment);

// Writes `entries` as the feedback file beside the current user's shared solution of `section`;
// false when there is no such solution or the file could not be written.
bool sendFeedback(Section const& section, QList<FeedbackEntry> const& entries);
