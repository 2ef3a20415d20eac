#pragma once

#include <QString>

// `send-reviews [TRAINING] [--reviews FOLDER]`: writes each learner's feedback file into the shared
// solutions folder for every learner and section whose reviews changed since the last send, one
// line per learner. Gives an ExitStatus: ProblemsFound when any learner did not get theirs.
int runSendReviews(QString const& trainingFolder, QString const& reviewsFolder);
