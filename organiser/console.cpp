#include "console.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

void writeLine(FILE* stream, QString const& line)
{
    QByteArray const bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printLine(QString const& line)
{
    writeLine(stdout, line);
}

void printError(QString const& line)
{
    writeLine(stderr, line);
}

QString shownPath(QString const& path, QString const& base)
{
    QString const absolute = QFileInfo(path).absoluteFilePath();
    QString const relative = QDir(base).relativeFilePath(absolute);
    bool const below = !relative.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(relative);
    return QDir::toNativeSeparators(below ? relative : absolute);
}
