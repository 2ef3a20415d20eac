#include "console.h"

#include "standardstream.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

void writeLine(FILE* stream, QString const& line)
{
    writeStandardText(stream, line + QLatin1Char('\n'));
}

} // namespace

// Standard output stays buffered, a report has thousands of lines; it is flushed before an error
// so that both streams on one console keep their order, and at exit by the C library.
void printLine(QString const& line)
{
    writeLine(stdout, line);
}

void printError(QString const& line)
{
    std::fflush(stdout);
    writeLine(stderr, line);
    std::fflush(stderr);
}

QString shownPath(QString const& path, QString const& base)
{
    // Most paths are built from the base itself: cutting it off needs no lookup.
    if (QDir::isAbsolutePath(path) && !base.endsWith(QLatin1Char('/')) && path.startsWith(base)
        && path.size() > base.size() + 1 && path.at(base.size()) == QLatin1Char('/')
        && path == QDir::cleanPath(path))
        return QDir::toNativeSeparators(path.mid(base.size() + 1));
    QString const absolute = QFileInfo(path).absoluteFilePath();
    QString const relative = QDir(base).relativeFilePath(absolute);
    bool const below = !relative.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(relative);
    return QDir::toNativeSeparators(below ? relative : absolute);
}
