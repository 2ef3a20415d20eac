#pragma once

#include <QString>
#include <QTemporaryDir>

// A tiny tmpfs mounted in a temporary folder, to make writes fail as on a full disk.
// Mounting needs root; when it is refused, isMounted() is false and the test should QSKIP.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(SmallDisk const&) = delete;
    SmallDisk& operator=(SmallDisk const&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(QString const& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
