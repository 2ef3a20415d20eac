/*
 * Holds the single settings object and a flag, renewed by each readSettings(), that allows saving
 * after a successful read or when no file exists.
 */
#include "settings.h"

#include <QFileInfo>

namespace {
QString const settingsFileName = QStringLiteral("Settings.json");
bool settingsMayBeSaved = true;
} // namespace

TrainingSettings& settings()
{
    static TrainingSettings instance(settingsFileName);
    return instance;
}

bool readSettings()
{
    bool const read = settings().read();
    settingsMayBeSaved = read || !QFileInfo::exists(settings().filePath);
    return read;
}

bool maySaveSettings()
{
    return settingsMayBeSaved;
}
