#include "textutils.h"

#include <QStringList>

QString trim(QString const& text, int maxLength)
{
    if (text.size() < maxLength)
        return text;
    QStringList const words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    QString result = words.first();
    for (int i = 1; i < words.size(); ++i) {
        if (result.size() + words.at(i).size() >= maxLength)
            break;
        result += QLatin1Char(' ') + words.at(i);
    }
    // Only a first word longer than the limit is cut; a negative limit cuts it to nothing.
    int const limit = qMax(0, maxLength);
    if (result.size() > limit)
        result.truncate(limit);
    return result + QStringLiteral("...");
}
