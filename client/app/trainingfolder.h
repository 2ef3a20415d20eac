#pragma once

#include <QString>

// Where a per-user training folder is laid out from when it has no "Settings.json" yet.
struct TrainingSources {
    // The organiser's training for every user of the computer: used when it holds a "Settings.json".
    QString systemFolder;
    // The installed demo training: used otherwise.
    QString demoFolder;
};

// The folders the installed client lays a per-user training out from. On Windows they lie beside
// the program, wherever it was installed: trainingSourcesBeside(the program's folder). Elsewhere
// they are the paths the package gives them, fixed at build time: /etc/praxel/training and
// /usr/share/praxel/demo under the prefix /usr.
TrainingSources installedTrainingSources();

// The rule on Windows, for `programFolder` (in Qt's separators): "training" in it, where the
// IT department puts the organiser's training for every user of the computer, and "demo" in it,
// where the installer puts the demo.
TrainingSources trainingSourcesBeside(QString const& programFolder);

// "praxel" in the user's data folder: $XDG_DATA_HOME (by default ~/.local/share) on Linux, the
// local application data folder (%LOCALAPPDATA%, C:\Users\<user>\AppData\Local) on Windows.
QString userTrainingFolder();

enum class TrainingOrigin { Kept, FromSystem, FromDemo, Missing };

// Makes `folder` (created when missing) a training folder. One with its own "Settings.json" is
// kept as it is; otherwise the contents of the system-wide training, or else of the demo, are
// copied in, entries already there kept, and "Settings.json" last: a copy cut short leaves none,
// so the next start lays the folder out again. Missing when neither could be copied.
TrainingOrigin layOutUserTraining(QString const& folder, TrainingSources const& sources);
