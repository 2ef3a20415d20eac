#pragma once

#include "case.h"
#include "kvkit_export.h"
#include "savefile.h"

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

// A named, described, ordered list of cases kept in a section folder: the section file
// ("*.kvs") with the cases' documents and pictures beside it.
struct KVKIT_EXPORT Section {
    // A new section for the file `filePath` with a fresh id; nothing is written.
    static Section createSection(QString const& filePath);

    bool isValid() const;
    // The folder of the section file.
    QDir dir() const;

    // "B Кейс<n>" (B the base name of the section file) for the first number from nextIndex on
    // whose two documents do not exist yet; every try uses up a number. Null after 100 tries.
    QString nextCaseFilePrefix();
    // Takes filePath, nextIndex, id and totalFileName from `other`.
    void copyHidden(Section const& other);
    // B + " Итоги.html".
    QString makeTotalFileName() const;

    bool open();
    // open() for a file the editor may mend: a JSON object without an id gets a fresh one (and
    // `freshId` says so), one without a name keeps it empty. False only when the file does not
    // read as a JSON object.
    bool openForRepair(bool& freshId);
    // The section file's record, as save() writes it.
    QJsonObject toJson() const;
    WriteResult save() const;
    // Copies the section file, the documents and pictures into the folder of `newFilePath`;
    // the copy, or an invalid section when any copy failed. Only regular files inside the
    // section folder are copied.
    Section saveAs(QString const& newFilePath) const;
    // Removes the documents, the total document and the section file (pictures stay), and the
    // folder when it is left empty. The result is that of removing the section file.
    bool remove();

    // Every section that opens under `folder`, at any depth; a folder's own sections come
    // before those of its subfolders, names in name order. Nothing reached through a link that
    // leads out of `folder` is taken.
    static QList<Section> findAll(QString const& folder);

    QUuid id;
    QString name;
    QString description;
    QString filePath;
    QString totalFileName;
    QList<Case> cases;
    int nextIndex = 1;

private:
    // Description, next index, total document and cases of the section file's record.
    void takeFields(QJsonObject const& object);
};

// Sections travel by value in the signals of the programs' widgets.
Q_DECLARE_METATYPE(Section)
