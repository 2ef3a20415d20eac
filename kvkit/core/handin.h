#pragma once

#include "archive.h"
#include "kvkit_export.h"
#include "solution.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// The name of the manifest inside a hand-in archive. It is neither a solution file ("*.kvsol")
// nor an HTML document, so no listing of solutions or sections ever takes it for one.
KVKIT_EXPORT QString handInManifestFileName();

// What a hand-in may unpack to: one solution file and a few documents, far below these; anything
// far larger is no hand-in. Its archive file is capped by `archiveBytes()` of these.
KVKIT_EXPORT ExtractLimits handInLimits();

// One answer as it was handed in: which case, which version, and its document's size and digest.
struct HandInAnswer {
    QUuid caseId;
    int version = 0;
    QString fileName;
    qint64 size = 0;
    // SHA-256 of the document's bytes.
    QByteArray sha256;
};

// What a learner's archive claims to hold, written beside the solution file in the archive, so
// that whoever collects it can tell a complete, unchanged hand-in from a damaged or altered one.
struct KVKIT_EXPORT HandInManifest {
    // The manifest of `solution` as its folder holds it now; invalid when a document named by an
    // answer cannot be read or leads out of the folder.
    static HandInManifest describe(Solution const& solution, QString const& sectionName);

    static HandInManifest fromJson(QJsonObject const& object);
    QJsonObject toJson() const;
    bool isValid() const;

    // How the solution in its folder differs from this manifest: another user or section, an
    // answer added, missing or of another version, a document changed. Russian texts; empty when
    // the two agree.
    QStringList mismatches(Solution const& solution) const;

    QString userName;
    QUuid sectionId;
    QString sectionName;
    QString programVersion;
    QDateTime writtenAt;
    QList<HandInAnswer> answers;
};

// Writes the zip archive `zipFile` of the solution folder together with its manifest. The folder
// is packed from a copy in a temporary folder, so the solution folder itself never gets the
// manifest. Files matching `skippedNames` are left out, as compress does. On failure an older
// file at `zipFile` stays as it was.
KVKIT_EXPORT bool packHandIn(Solution const& solution, QString const& sectionName, QString const& zipFile,
    QStringList const& skippedNames = QStringList());
