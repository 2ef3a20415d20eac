#include "settingsplace.h"

#include <QSettings>

SettingsPlace::SettingsPlace()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

SettingsPlace::~SettingsPlace()
{
    // Nothing may fall back to the real folder once this one is gone: a place of no use.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("-gone"));
}
