/*
 * Decides which names may be typed for people and which can serve as folder names, and shortens
 * names that are too long. The person checks share one pattern; the folder check and fittedName()
 * share one length rule, so both measure a name alike.
 */
#include "validators.h"

#include <QFile>
#include <QRegExp>
#include <QStringList>

namespace {

int const maxFolderNameLength = 255;
QString const charactersWindowsRefuses = QStringLiteral("<>:\"/\\|?*");

// Windows counts the length of a name in UTF-16 code units, the other platforms' file systems
// count the bytes of its encoded form: 127 Cyrillic letters fit there, 128 do not.
bool fitsFileSystem(QString const& name)
{
    if (name.size() > maxFolderNameLength)
        return false;
#ifdef Q_OS_WIN
    return true;
#else
    return QFile::encodeName(name).size() <= maxFolderNameLength;
#endif
}

bool isNamePatternMatch(QString const& text)
{
    // The whole text must match, and since the pattern may repeat zero times, empty text passes.
    return surnamePattern().exactMatch(text);
}

bool hasRefusedCharacter(QString const& name)
{
    for (QChar const c : name)
        if (c.category() == QChar::Other_Control || charactersWindowsRefuses.contains(c))
            return true;
    return false;
}

// Windows opens a device instead of a file for these, whatever extension follows.
bool isReservedDeviceName(QString const& name)
{
    static QStringList const devices = [] {
        QStringList names { QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
            QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$") };
        // The superscript digits count as well: "COM¹" is refused like "COM1".
        QString const digits = QStringLiteral("0123456789¹²³");
        for (QChar const digit : digits)
            names << QStringLiteral("COM") + digit << QStringLiteral("LPT") + digit;
        return names;
    }();
    // Only the part before the first dot matters, without its trailing spaces: "nul .tar.gz" gives
    // "nul " and then "nul", which is refused.
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return devices.contains(stem, Qt::CaseInsensitive);
}

// Taking one half of a surrogate pair would leave broken UTF-16, so both go together. The text
// must not be empty.
void chopWholeCharacter(QString& text)
{
    int const size = text.size();
    bool const pair = size >= 2 && text.at(size - 1).isLowSurrogate() && text.at(size - 2).isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

} // namespace

// A stem of 254 Latin letters with ".kvsol" makes 260, so five letters go and 249 remain. If the
// suffix alone is too long, the result is empty.
QString fittedName(QString const& stem, QString const& suffix)
{
    QString fitted = stem;
    if (fitsFileSystem(fitted + suffix))
        return fitted;
    while (!fitted.isEmpty() && !fitsFileSystem(fitted + suffix))
        chopWholeCharacter(fitted);
    // The cut may have bared a dot or space inside the stem; a stem that fitted at once keeps its
    // own.
    while (fitted.endsWith(QLatin1Char('.')) || fitted.endsWith(QLatin1Char(' ')))
        fitted.chop(1);
    return fitted;
}

QRegExp const& surnamePattern()
{
    static QRegExp const pattern(QStringLiteral("[-а-яА-Я0-9 ]*"));
    return pattern;
}

QRegExp const& userNamePattern()
{
    static QRegExp const pattern(QStringLiteral("[-а-яА-Я a-zA-Z_0-9]*"));
    return pattern;
}

bool isValidSurname(QString const& text)
{
    return isNamePatternMatch(text);
}

bool isValidFirstName(QString const& text)
{
    return isNamePatternMatch(text);
}

bool isValidUserName(QString const& text)
{
    return isNamePatternMatch(text);
}

bool isPlainFolderName(QString const& name)
{
    if (name.trimmed().isEmpty() || !name.isValidUtf16() || !fitsFileSystem(name))
        return false;
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false; // also refuses "." and ".."
    return !hasRefusedCharacter(name) && !isReservedDeviceName(name);
}
