#pragma once

#include "kvkit_export.h"

#include <QJsonObject>
#include <QString>

enum HorAlign : int {
    Left = 0,
    Center = 1,
    Right = 2,
};

enum VertAlign : int {
    Top = 0,
    Bottom = 1,
};

// The stored names of the alignments ("Left", "Top", ...); empty for a value without a name.
KVKIT_EXPORT QString horAlignName(int align);
KVKIT_EXPORT QString vertAlignName(int align);
// The alignment stored under `name` (exact, case-sensitive match), Left or Top for any other text.
KVKIT_EXPORT HorAlign horAlignFromName(QString const& name);
KVKIT_EXPORT VertAlign vertAlignFromName(QString const& name);

// The picture shown with one case document; an empty file name means there is none.
struct KVKIT_EXPORT CaseImage {
    static CaseImage fromJson(QJsonObject const& object);
    QJsonObject toJson() const;

    // Relative to the section folder.
    QString fileName;
    HorAlign horAlign = Left;
    VertAlign vertAlign = Top;
    int width = 0;
    int height = 0;
};

KVKIT_EXPORT bool operator==(CaseImage const& a, CaseImage const& b);
KVKIT_EXPORT bool operator!=(CaseImage const& a, CaseImage const& b);
