#pragma once

#include <QDir>
#include <QSize>
#include <QString>

// A picture file chosen for a case document, brought into the section folder.
struct ImportedPicture {
    enum Result {
        Imported,
        // Not a file that can be read whole, or no picture Qt can decode.
        NotAPicture,
        // More pixels than readPicture (resourcefile.h) would ever show.
        TooLarge,
        // No free name, or the copy could not be written completely.
        CopyFailed,
    };

    Result result = NotAPicture;
    // Relative to the section folder.
    QString fileName;
    QSize size;
};

// Checks that `sourcePath` is a picture the learner's program will show and copies it into
// `folder` under its own name or, when that is taken, the first free numbered variant. A file
// that already lies in `folder` is used where it is, and so is an earlier copy of the same bytes
// under the file's name or a numbered variant of it.
ImportedPicture importPicture(QDir const& folder, QString const& sourcePath);
