#include "desktopfonts.h"

#include <QFont>

void substituteDesktopFonts()
{
#ifndef Q_OS_WIN
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
#endif
}
