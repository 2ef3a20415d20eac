/*
 * Mounts a tmpfs of the requested size over a temporary folder by running the system's mount
 * command, and detaches it again on destruction.
 */
#include "smalldisk.h"

#include <QProcess>

namespace {

bool run(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

SmallDisk::SmallDisk(int kilobytes)
{
    m_mounted = m_dir.isValid()
        && run(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path() });
}

SmallDisk::~SmallDisk()
{
    // Runs before m_dir is destroyed, so the tmpfs is detached before the temporary folder is
    // removed.
    if (m_mounted)
        run(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir.path() });
}
