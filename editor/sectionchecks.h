#pragma once

#include <QHash>
#include <QList>
#include <QString>

struct SectionFolder;
struct Section;

// One remark about the open section, and the file it is about.
struct SectionRemark {
    QString filePath;
    QString text;
    // The case it is about, counted from 1; 0 for the section as a whole.
    int caseNumber = 0;
};

// What is wrong with the section as it is being edited: the library's check of the section
// (checkEditedSection, the check the organiser's tool runs on the files) on `section` as a save
// would write it with `documents` (HTML by file name) in place of the files, and every other
// section of the folder with the same id as `section`. Remarks never block a save: the organiser
// may save a section that is not finished and come back to it.
QList<SectionRemark> sectionRemarks(
    Section const& section, QHash<QString, QString> const& documents, SectionFolder const& folder);
