/*
 * Accepts a JSON number as an int only when the conversion loses nothing.
 */
#include "jsonint.h"

#include <cmath>
#include <limits>

int readInt(QJsonValue const& value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    double const number = value.toDouble();
    bool const inRange
        = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    // The range is tested before the cast, which would be undefined outside it. 2.0 gives 2; 2.5
    // gives the fallback.
    if (!inRange || std::trunc(number) != number)
        return fallback;
    return static_cast<int>(number);
}
