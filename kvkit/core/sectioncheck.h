#pragma once

#include "kvkit_export.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// One thing wrong with a section, and the file it is in: the section file, or the document or
// picture that is broken.
struct SectionProblem {
    QString filePath;
    QString text;
    // The case it is about, counted from 1; 0 for the section as a whole.
    int caseNumber = 0;
};

// What keeps the section in `sectionFilePath` from being offered or shown whole: a file that
// does not open (with the JSON line and column), a missing id or name, cases without a name, an
// id or a document, documents missing, unreadable, empty or leading out of the section folder,
// pictures missing or not decodable, a total document named but missing, one document named by
// two cases (or twice by one case, or by a case and the total), a mentor's answer document named
// like the section's solution file (where the learner's answer takes its name). Empty when all is
// well.
// The texts are Russian, for the organiser; the section editor and the organiser's tool both
// show them. Pictures are told by their header bytes (PNG, JPEG, GIF, BMP), as nothing here may
// need a GUI.
KVKIT_EXPORT QList<SectionProblem> checkSection(QString const& sectionFilePath);

// checkSection for a section as it is being edited, before it is saved: `record` stands for the
// section file at `sectionFilePath` (as Section::toJson gives it) and `documents` for the HTML of
// the documents it names, by name; documents not given, and every picture, are read from the
// section folder.
KVKIT_EXPORT QList<SectionProblem> checkEditedSection(
    QString const& sectionFilePath, QJsonObject const& record, QHash<QString, QString> const& documents);

// checkSection for every section file ("*.kvs") under `folder` at any depth, in the order that
// Section::findAll visits them, and every section id used by more than one of them. A section
// file reached only through a link leading out of `folder` is named as such and not read, as
// Section::findAll leaves it out.
KVKIT_EXPORT QList<SectionProblem> checkSectionFolder(QString const& folder);

// Whether the section file `filePath` below `folder` is reached only through a link leading out
// of it, and the remark on such a file.
KVKIT_EXPORT bool leadsOutOfSectionsFolder(QString const& folder, QString const& filePath);
KVKIT_EXPORT QString sectionOutsideFolderText();
