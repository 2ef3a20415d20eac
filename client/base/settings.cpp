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
    // The solutions folder may lie on a server that hangs: whether it is there is learned by the
    // login's loading on the share thread.
    bool const read = settings().readWithoutFolderCheck();
    settingsMayBeSaved = read || !QFileInfo::exists(settings().filePath);
    return read;
}

bool maySaveSettings()
{
    return settingsMayBeSaved;
}
