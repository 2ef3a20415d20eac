#include "programrun.h"

namespace {
// The start of a sanitized build takes a while.
int const processTimeoutMs = 60000;

QString printed(QByteArray const& bytes)
{
    // A Windows program's standard streams are in text mode, which ends each line with "\r\n".
    return QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
} // namespace

ProgramRun runWithoutDisplay(QString const& program, QStringList const& arguments, QString const& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(processTimeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.output = printed(process.readAllStandardOutput());
    run.error = printed(process.readAllStandardError());
    return run;
}
