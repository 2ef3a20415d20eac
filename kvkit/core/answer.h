#pragma once

#include "case.h"
#include "kvkit_export.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// The version of an answer that has been entered and can no longer change; higher than any
// interim version.
constexpr int FinalVersion = 0x100000;

// The interim version that follows `version`; it stays below FinalVersion, so that no interim
// answer ever passes for an entered one.
constexpr int nextInterimVersion(int version)
{
    return version < FinalVersion - 1 ? version + 1 : FinalVersion - 1;
}

// A user's answer to one case: the answer document in the solution folder and its version.
struct KVKIT_EXPORT Answer {
    // For `c`: its id, its answer document name, version 0.
    static Answer createAnswer(Case const& c);

    bool isValid() const;
    void markAsFinal();
    bool isFinal() const;

    static Answer fromJson(QJsonObject const& object);
    QJsonObject toJson() const;

    QUuid caseId;
    // Relative to the solution folder.
    QString fileName;
    int version = 0;
};
