#pragma once

#include <QJsonValue>

// The value as an int when it is a number with no fraction that an int can hold; otherwise
// `fallback`. QJsonValue::toInt leaves out-of-range doubles to a plain conversion.
int readInt(QJsonValue const& value, int fallback);
