/*
 * Turns a name down at the first rule it breaks; the device names are matched with an extension
 * too, so "con.txt" is refused while "console" passes.
 */
#include "foldername.h"

#include <QRegExp>

namespace {

// Compared with size(), which counts UTF-16 units: 255 pass, 256 do not.
int const longestName = 255;
QString const refusedCharacters = QStringLiteral("<>:\"/\\|?*");

bool isReservedDeviceName(QString const& name)
{
    static QRegExp const reserved(
        QStringLiteral("(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?"), Qt::CaseInsensitive);
    return reserved.exactMatch(name);
}

} // namespace

bool canBeFolderName(QString const& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.size() > longestName || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (QChar const c : name)
        if (c.unicode() < 0x20 || refusedCharacters.contains(c))
            return false;
    return !isReservedDeviceName(name);
}
