#include "savefile.h"

#include "validators.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

// A few tries, the pauses growing and together within maxBusyWaitMs.
constexpr int busyPausesMs[] = { 100, 200, 300, 400 };

constexpr int sumOfPauses()
{
    int sum = 0;
    for (int const pause : busyPausesMs)
        sum += pause;
    return sum;
}
static_assert(sumOfPauses() <= maxBusyWaitMs, "the pauses between tries exceed their limit");

QChar const backslash = QLatin1Char('\\');

#ifdef Q_OS_WIN
// What a handle of another program that shares no delete access, or a lock, gives.
bool isBusyError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

Attempt moveFileOver(QString const& from, QString const& to)
{
    QString const source = windowsLongPath(QFileInfo(from).absoluteFilePath());
    QString const target = windowsLongPath(QFileInfo(to).absoluteFilePath());
    if (MoveFileExW(reinterpret_cast<wchar_t const*>(source.utf16()),
            reinterpret_cast<wchar_t const*>(target.utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0)
        return Attempt::Done;
    return isBusyError(GetLastError()) ? Attempt::Busy : Attempt::Failed;
}
#endif

bool isLink(QString const& fileName)
{
    return QFileInfo(fileName).isSymLink();
}

// QSaveFile takes its temporary file away when the rename over the old file fails, so a new
// try writes the content again.
Attempt saveOnce(QString const& fileName, std::function<bool(QIODevice&)> const& write)
{
    // QSaveFile on Unix writes to wherever a link in the file's place leads, which may be another
    // file of the user's. The link itself is no one's data: it goes, and the new file takes its
    // place.
    if (isLink(fileName) && !QFile::remove(fileName))
        return Attempt::Failed;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Attempt::Failed;
    // A link made before the open was followed by it; one made after is replaced by the rename.
    if (isLink(fileName) || !write(file)) {
        file.cancelWriting();
        return Attempt::Failed;
    }
    if (file.commit())
        return Attempt::Done;
#ifdef Q_OS_WIN
    // The error of the failed MoveFileEx: removing the temporary file afterwards succeeded and
    // left it in place.
    DWORD const error = GetLastError();
    return file.error() == QFileDevice::RenameError && isBusyError(error) ? Attempt::Busy : Attempt::Failed;
#else
    return Attempt::Failed;
#endif
}

} // namespace

bool writeAll(QIODevice& device, QByteArray const& bytes)
{
    return device.write(bytes) == bytes.size();
}

bool saveWhole(QString const& fileName, QByteArray const& bytes)
{
    return saveWritten(fileName, [&bytes](QIODevice& file) { return writeAll(file, bytes); });
}

bool saveWritten(QString const& fileName, std::function<bool(QIODevice&)> const& write)
{
    // Windows would write "a." as "a" and open a device for "con.json".
    if (fileName.isEmpty() || !isPlainFolderName(QFileInfo(fileName).fileName()))
        return false;
    return retryWhileBusy([&fileName, &write] { return saveOnce(fileName, write); });
}

bool renameOver(QString const& from, QString const& to)
{
#ifdef Q_OS_WIN
    return retryWhileBusy([&from, &to] { return moveFileOver(from, to); });
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool retryWhileBusy(std::function<Attempt()> const& attempt, std::function<void(int)> const& wait)
{
    Attempt result = attempt();
    for (int const pause : busyPausesMs) {
        if (result != Attempt::Busy)
            break;
        if (wait)
            wait(pause);
        else
            QThread::msleep(static_cast<unsigned long>(pause));
        result = attempt();
    }
    return result == Attempt::Done;
}

QString windowsLongPath(QString const& path)
{
    QString native = path;
    native.replace(QLatin1Char('/'), backslash);
    if (native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\")))
        return native;
    if (native.startsWith(QLatin1String("\\\\")))
        return QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
    char const drive = native.isEmpty() ? '\0' : native.at(0).toLatin1();
    bool const hasDriveRoot = native.size() >= 3
        && ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))
        && native.at(1) == QLatin1Char(':') && native.at(2) == backslash;
    return hasDriveRoot ? QStringLiteral("\\\\?\\") + native : native;
}
