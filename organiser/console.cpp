#include "console.h"

#include "standardstream.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Control characters that a terminal would act on (escape sequences, the bell, a line break that
// forges a line of its own) and the marks that reverse the order of what follows.
bool isActingCharacter(QChar c)
{
    ushort const code = c.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

// Names and texts come from archives and the shared folder: they are shown, never acted on.
QString visibleControls(QString const& line)
{
    if (std::none_of(line.cbegin(), line.cend(), isActingCharacter))
        return line;
    QString shown;
    for (QChar const c : line) {
        if (!isActingCharacter(c)) {
            shown += c;
            continue;
        }
        bool const narrow = c.unicode() < 0x100;
        shown += (narrow ? QStringLiteral("\\x") : QStringLiteral("\\u"))
            + QString::number(c.unicode(), 16).toUpper().rightJustified(narrow ? 2 : 4, QLatin1Char('0'));
    }
    return shown;
}

void writeLine(FILE* stream, QString const& line)
{
    writeStandardText(stream, visibleControls(line) + QLatin1Char('\n'));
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

void printText(QString const& text)
{
    for (QString const& line : text.split(QLatin1Char('\n')))
        printLine(line);
}

void printErrorText(QString const& text)
{
    for (QString const& line : text.split(QLatin1Char('\n')))
        printError(line);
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
