#pragma once

#include "feedback.h"

#include <QList>
#include <QObject>
#include <QUuid>

// The mentor's feedback on the logged-in learner's answers, as this computer keeps it: a copy of
// the feedback file of each section's shared solution, "<local solution file base>.kvfb" beside
// the local solution file, written here from what the share thread read (the shared file itself
// is never written), so that it shows offline too. What the learner has seen of it is the file
// "SeenFeedback.json" in the learner's local folder. GUI thread only.
namespace FeedbackRegistry {

// Tells that what a section shows of its feedback, or whether it is new, may have changed.
class Notifier : public QObject {
    Q_OBJECT

signals:
    void changed(QUuid sectionId);
};
Notifier* notifier();

// The entries of the section's local copy that are about the learner's current local answers
// (shownFeedback), in the order of the answers; empty without a local solution or copy.
QList<FeedbackEntry> shownFor(QUuid const& sectionId);

// What the share thread read beside the section's shared solution: a file read whole for the
// user and section replaces the local copy, a missing one takes it away, and a refused one (broken,
// huge, a link out, not a file, for another user or section) changes nothing.
void take(QUuid const& sectionId, FeedbackRead const& read);

// Whether the section shows an entry the learner has not seen yet.
bool hasUnseen(QUuid const& sectionId);
// Notes everything the section shows as seen.
void markSeen(QUuid const& sectionId);

// The name of the local file of what the learner has seen.
extern QString const seenFileName;

// Back to the state of program start.
void resetForTests();

} // namespace FeedbackRegistry
