#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a program run to its end printed and gave.
struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    // Decoded as UTF-8, Windows line ends made "\n".
    QString output;
    QString error;
};

// Runs `program` with `arguments` in `folder` with no display to reach (Qt's default platform,
// DISPLAY and WAYLAND_DISPLAY unset), as from a console or a script, and waits for its end.
ProgramRun runWithoutDisplay(QString const& program, QStringList const& arguments, QString const& folder);
