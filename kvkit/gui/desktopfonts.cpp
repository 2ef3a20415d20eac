#include "desktopfonts.h"

#include <QFont>

void substituteDesktopFonts()
{
    // On Windows both families are the system's own: nothing is substituted or loaded.
#ifndef Q_OS_WIN
    // "Segoe UI" is left to fontconfig, which draws it with Noto Sans. A substitute of Qt's own
    // would do the same and cost each form font a second lookup of its fallbacks at first use.
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
#endif
}
