#include "savefile.h"

#include "validators.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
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

WriteResult saveWhole(QString const& fileName, QByteArray const& bytes)
{
    return saveWritten(
        fileName, [&bytes](QIODevice& file) { return writeAll(file, bytes); }, bytes.size());
}

WriteResult saveWritten(QString const& fileName, std::function<bool(QIODevice&)> const& write, qint64 size)
{
    // Windows would write "a." as "a" and open a device for "con.json".
    if (fileName.isEmpty() || !isPlainFolderName(QFileInfo(fileName).fileName()))
        return WriteResult::failed(WriteFailure::NameRefused, fileName);
    Attempt last = Attempt::Failed;
    bool const done = retryWhileBusy([&fileName, &write, &last] { return last = saveOnce(fileName, write); });
    if (done)
        return WriteResult { WriteFailure::None, fileName };
    WriteFailure const failure
        = last == Attempt::Busy ? WriteFailure::Busy : diagnoseWriteFailure(fileName, size);
    return WriteResult::failed(failure, fileName);
}

WriteResult WriteResult::failed(WriteFailure failure, QString const& filePath)
{
    return WriteResult { failure == WriteFailure::None ? WriteFailure::Other : failure, filePath };
}

QString writeFailureText(WriteFailure failure)
{
    switch (failure) {
    case WriteFailure::NoSpace:
        return QCoreApplication::translate("WriteFailure", "на диске нет места");
    case WriteFailure::NoPermission:
        return QCoreApplication::translate("WriteFailure", "нет прав на запись в папку");
    case WriteFailure::MissingFolder:
        return QCoreApplication::translate("WriteFailure", "папка не найдена");
    case WriteFailure::NameRefused:
        return QCoreApplication::translate("WriteFailure", "такое имя файла недопустимо");
    case WriteFailure::Busy:
        return QCoreApplication::translate("WriteFailure", "файл занят другой программой");
    case WriteFailure::None:
    case WriteFailure::Other:
        break;
    }
    return QString();
}

QString withReason(QString const& message, WriteFailure failure)
{
    QString const reason = writeFailureText(failure);
    if (reason.isEmpty())
        return message;
    return message + QCoreApplication::translate("WriteFailure", " Причина: %1.").arg(reason);
}

// What QSaveFile needs besides the content: a temporary file beside the target, written whole,
// then renamed. A few blocks more than the content cover its inode and the file system's rounding.
WriteFailure diagnoseWriteFailure(QString const& fileName, qint64 size)
{
    if (fileName.isEmpty() || !isPlainFolderName(QFileInfo(fileName).fileName()))
        return WriteFailure::NameRefused;
    QFileInfo const folder(QFileInfo(fileName).absolutePath());
    if (!folder.isDir())
        return WriteFailure::MissingFolder;
    QStorageInfo const storage(folder.absoluteFilePath());
    qint64 const slack = 64 * 1024;
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < size + slack)
        return WriteFailure::NoSpace;
    QFileInfo const file(fileName);
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return WriteFailure::NoPermission;
    return WriteFailure::Other;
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
