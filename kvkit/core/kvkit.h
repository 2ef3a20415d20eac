#pragma once

#include "kvkit_export.h"

#include <QString>

// The library's one process-wide object: start-up set-up and the library's own version.
class KVKIT_EXPORT KVKit {
public:
    static KVKit* instance();

    // Must run once before any archive is written or read: zip entry names use code page IBM 866.
    void init();

    QString getVersion() const;

private:
    KVKit() = default;
    KVKit(KVKit const&) = delete;
    KVKit& operator=(KVKit const&) = delete;
};

// The version of the host program, from its own resource ":/VERSION.txt".
KVKIT_EXPORT QString getVersion();
