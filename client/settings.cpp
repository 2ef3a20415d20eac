#include "settings.h"

namespace {
QString const settingsFileName = QStringLiteral("Settings.json");
}

TrainingSettings& settings()
{
    static TrainingSettings instance(settingsFileName);
    return instance;
}
