#pragma once

#include <QList>
#include <QString>

struct SectionFolder;
struct Section;

// One remark about the open section, and the file it is about.
struct SectionRemark {
    QString filePath;
    QString text;
};

// What is wrong with the section as its files are now: the library's check of the section
// (checkSection, the same the organiser's tool runs) and every other section of the folder with
// the same id as `section` (which may not be saved yet). Remarks never block a save: the organiser
// may save a section that is not finished and come back to it.
QList<SectionRemark> sectionRemarks(Section const& section, SectionFolder const& folder);
