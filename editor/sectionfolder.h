#pragma once

#include "section.h"

#include <QList>
#include <QString>

// A section file under the sections folder that does not open, and why, for the organiser.
struct BrokenSectionFile {
    QString filePath;
    QString reason;
    // Whether the editor can open it to mend it (Section::openForRepair): a record without an id
    // or a name, not a file that is no JSON, no regular file, or reached through a link leading out.
    bool mendable = false;
};

// What a sections folder holds: the sections as the client finds them (Section::findAll) and
// every other section file ("*.kvs") under it with the reason it does not open, as the library's
// check of a section (checkSection) gives it.
struct SectionFolder {
    static SectionFolder scan(QString const& folder);
    // Whether the editor may open the section file `filePath` below `folder` to mend it: it lies
    // inside the folder, not only through a link leading out.
    static bool mayMend(QString const& folder, QString const& filePath);

    // The other sections of the folder whose id is that of `section`.
    QList<Section> sameId(Section const& section) const;

    QString path;
    QList<Section> sections;
    QList<BrokenSectionFile> broken;
};
