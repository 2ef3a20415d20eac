#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the programs' user settings (QSettings in INI format, user scope: what the editor
// remembers) at a temporary folder of its own for as long as it lives, so that a test never reads
// or writes the real configuration and starts from none.
class SettingsPlace {
public:
    SettingsPlace();
    ~SettingsPlace();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
