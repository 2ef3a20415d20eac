#include "pictureimport.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "resourcefile.h"
#include "savefile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// As many numbered names as a folder is searched for an earlier copy of a picture.
int const maxNumberedCopies = 100;

ImportedPicture failed(ImportedPicture::Result result, QSize size = QSize())
{
    ImportedPicture picture;
    picture.result = result;
    picture.size = size;
    return picture;
}

// The name of `sourcePath` relative to `folder` when the file lies inside it, else empty.
QString nameInside(QDir const& folder, QString const& sourcePath)
{
    // Links are resolved first, so a link to a file inside the folder counts as that file.
    QString const canonical = QFileInfo(sourcePath).canonicalFilePath();
    QString const relative = folder.relativeFilePath(canonical);
    return regularFileInside(folder, relative) == canonical ? relative : QString();
}

// A file of the folder that already holds exactly `bytes` under the name `fileName` or one of
// the numbered names a copy of it was given ("class_0.png"), else empty: the same picture chosen
// again is not copied again.
QString earlierCopy(QDir const& folder, QString const& fileName, QByteArray const& bytes)
{
    int const firstDot = fileName.indexOf(QLatin1Char('.'));
    QString const base = firstDot < 0 ? fileName : fileName.left(firstDot);
    QString const suffix = firstDot < 0 ? QString() : fileName.mid(firstDot);
    QString candidate = fileName;
    // The numbered copies are made into the first free number, so the first gap ends them.
    for (int i = 0; i <= maxNumberedCopies; ++i) {
        QString const path = regularFileInside(folder, candidate);
        if (path.isEmpty())
            return QString();
        if (readBoundedFile(path, MaxPictureFileSize) == bytes)
            return candidate;
        candidate = base + QLatin1Char('_') + QString::number(i) + suffix;
    }
    return QString();
}

} // namespace

ImportedPicture importPicture(QDir const& folder, QString const& sourcePath)
{
    QByteArray bytes = readBoundedFile(sourcePath, MaxPictureFileSize);
    if (bytes.isNull())
        return failed(ImportedPicture::NotAPicture);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The stated size is read from the header first: a small file can unpack into gigabytes.
    QSize const size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return failed(ImportedPicture::NotAPicture);
    if (qint64(size.width()) * size.height() > MaxPicturePixels)
        return failed(ImportedPicture::TooLarge, size);
    if (reader.read().isNull())
        return failed(ImportedPicture::NotAPicture);

    ImportedPicture picture;
    picture.size = size;
    picture.fileName = nameInside(folder, sourcePath);
    if (picture.fileName.isEmpty())
        picture.fileName = earlierCopy(folder, QFileInfo(sourcePath).fileName(), bytes);
    if (picture.fileName.isEmpty()) {
        QString const target = getNewFileName(folder.absolutePath(), QFileInfo(sourcePath).fileName());
        if (target.isEmpty() || !saveWhole(target, bytes))
            return failed(ImportedPicture::CopyFailed, size);
        picture.fileName = QFileInfo(target).fileName();
    }
    picture.result = ImportedPicture::Imported;
    return picture;
}
