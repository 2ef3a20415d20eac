/*
 * Stores a picture's file name, placement and size as JSON, with the alignments as words instead
 * of numbers. One table per alignment serves both directions, so what toJson() writes fromJson()
 * can read back.
 */
#include "caseimage.h"

#include "jsonint.h"
#include "nametable.h"

namespace {

// Values and names pair up by position, so a new value needs its name at the same place. The words
// are the stored form: after renaming "Right", files that hold the old word would load as Left.
NameTable const horAlignTable {
    { Left, Center, Right },
    { QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right") },
};

NameTable const vertAlignTable {
    { Top, Bottom },
    { QStringLiteral("Top"), QStringLiteral("Bottom") },
};

QString const fileNameKey = QStringLiteral("fileName");
QString const horAlignKey = QStringLiteral("horAlign");
QString const vertAlignKey = QStringLiteral("vertAlign");
QString const widthKey = QStringLiteral("width");
QString const heightKey = QStringLiteral("height");

} // namespace

QString horAlignName(int align)
{
    return horAlignTable.nameOf(align);
}

QString vertAlignName(int align)
{
    return vertAlignTable.nameOf(align);
}

HorAlign horAlignFromName(QString const& name)
{
    return static_cast<HorAlign>(horAlignTable.valueOf(name, Left));
}

VertAlign vertAlignFromName(QString const& name)
{
    return static_cast<VertAlign>(vertAlignTable.valueOf(name, Top));
}

CaseImage CaseImage::fromJson(QJsonObject const& object)
{
    CaseImage image;
    image.fileName = object.value(fileNameKey).toString();
    image.horAlign = horAlignFromName(object.value(horAlignKey).toString());
    image.vertAlign = vertAlignFromName(object.value(vertAlignKey).toString());
    image.width = readInt(object.value(widthKey), 0);
    image.height = readInt(object.value(heightKey), 0);
    return image;
}

QJsonObject CaseImage::toJson() const
{
    return QJsonObject {
        { fileNameKey, fileName },
        { horAlignKey, horAlignName(horAlign) },
        { vertAlignKey, vertAlignName(vertAlign) },
        { widthKey, width },
        { heightKey, height },
    };
}

bool operator==(CaseImage const& a, CaseImage const& b)
{
    // A null and an empty file name compare equal. Images without a file name still differ when
    // their alignment or size does: widths 0 and 10 make them unequal.
    return a.fileName == b.fileName && a.horAlign == b.horAlign && a.vertAlign == b.vertAlign
        && a.width == b.width && a.height == b.height;
}

bool operator!=(CaseImage const& a, CaseImage const& b)
{
    return !(a == b);
}
