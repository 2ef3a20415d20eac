#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// True only when `device` took every byte. A full disk can make one large write come back
// short without reporting an error, so the count is what decides.
KVKIT_EXPORT bool writeAll(QIODevice& device, QByteArray const& bytes);

// Replaces `fileName` by `bytes` through a temporary file beside it: either the complete new
// content is in place, or the old file (or its absence) is left exactly as it was.
KVKIT_EXPORT bool saveWhole(QString const& fileName, QByteArray const& bytes);
