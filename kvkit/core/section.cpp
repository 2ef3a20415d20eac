#include "section.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "jsonfile.h"
#include "jsonint.h"
#include "jsonlist.h"
#include "listing.h"
#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <limits>

namespace {

int const prefixTries = 100;

QString const idKey = QStringLiteral("id");
QString const nameKey = QStringLiteral("name");
QString const descriptionKey = QStringLiteral("description");
QString const nextIndexKey = QStringLiteral("nextIndex");
QString const totalFileNameKey = QStringLiteral("totalFileName");
QString const casesKey = QStringLiteral("cases");

// baseName() stops at the first dot, so "a.b.kvs" gives "a".
QString baseNameOf(QString const& filePath)
{
    return QFileInfo(filePath).baseName();
}

// Names come from the section file: neither the copy's source nor its target may lie outside
// the folder that the section file belongs to, and only a regular file is copied (a copy from a
// pipe would wait for ever).
// Only what the bounded reader would read is copied: a file beyond the cap would never be shown.
// An existing file of the name is not replaced.
bool copyNamed(QDir const& from, QDir const& to, QString const& name, qint64 maxSize)
{
    QByteArray const bytes = readFileInside(from, name, maxSize);
    QString const target = pathInside(to, name);
    return !bytes.isNull() && !target.isNull() && !QFileInfo::exists(target) && saveWhole(target, bytes);
}

bool copyPicture(QDir const& from, QDir const& to, CaseImage const& image)
{
    return image.fileName.isEmpty() || copyNamed(from, to, image.fileName, MaxPictureFileSize);
}

bool copyCaseFiles(QDir const& from, QDir const& to, Case const& c)
{
    return copyNamed(from, to, c.questionFileName, MaxDocumentFileSize)
        && copyNamed(from, to, c.answerFileName, MaxDocumentFileSize)
        && copyPicture(from, to, c.questionImage) && copyPicture(from, to, c.answerImage);
}

// A name that leads out of the folder is left alone, like a file that cannot be removed.
void removeNamed(QDir const& folder, QString const& name)
{
    QString const path = pathInside(folder, name);
    if (!path.isNull())
        QFile::remove(path);
}

// Taken by value because cdUp() moves the object to the parent, from where the folder is removed
// by name. The name must therefore be read before the move.
void removeFolderIfEmpty(QDir folder)
{
    if (!isDirEmpty(folder))
        return;
    QString const name = folder.dirName();
    if (folder.cdUp())
        folder.rmdir(name);
}

} // namespace

// The name stays empty, so isValid() is false until the caller sets one.
Section Section::createSection(QString const& filePath)
{
    Section section;
    section.id = QUuid::createUuid();
    section.filePath = filePath;
    section.nextIndex = 1;
    return section;
}

bool Section::isValid() const
{
    return !id.isNull() && !name.isEmpty() && !filePath.isEmpty();
}

QDir Section::dir() const
{
    return QFileInfo(filePath).dir();
}

QString Section::nextCaseFilePrefix()
{
    QString const base = baseNameOf(filePath);
    QDir const folder = dir();
    for (int i = 0; i < prefixTries; ++i) {
        // A number beyond the last int cannot be handed out.
        if (nextIndex == std::numeric_limits<int>::max())
            return QString();
        // With base "B", nextIndex 3 and a question document for 3 already there, the result is "B
        // Кейс4" and nextIndex ends at 5. The advance is in memory only until save() is called.
        QString const prefix = base + QStringLiteral(" Кейс") + QString::number(nextIndex++);
        if (!folder.exists(Case::makeQuestionFileName(prefix))
            && !folder.exists(Case::makeAnswerFileName(prefix)))
            return prefix;
    }
    return QString();
}

// The name, description and cases of this section are kept.
void Section::copyHidden(Section const& other)
{
    filePath = other.filePath;
    nextIndex = other.nextIndex;
    id = other.id;
    totalFileName = other.totalFileName;
}

QString Section::makeTotalFileName() const
{
    return baseNameOf(filePath) + QStringLiteral(" Итоги.html");
}

bool Section::open()
{
    QJsonObject object;
    if (!readJSON(filePath, object))
        return false;
    id = QUuid(object.value(idKey).toString());
    if (id.isNull())
        return false;
    name = object.value(nameKey).toString();
    if (name.isEmpty())
        return false;
    takeFields(object);
    return true;
}

bool Section::openForRepair(bool& freshId)
{
    QJsonObject object;
    if (!readJSON(filePath, object))
        return false;
    id = QUuid(object.value(idKey).toString());
    freshId = id.isNull();
    if (freshId)
        id = QUuid::createUuid();
    name = object.value(nameKey).toString();
    takeFields(object);
    return true;
}

void Section::takeFields(QJsonObject const& object)
{
    description = object.value(descriptionKey).toString();
    nextIndex = readInt(object.value(nextIndexKey), 1);
    totalFileName = object.value(totalFileNameKey).toString();
    cases = recordsFromJson<Case>(object.value(casesKey));
}

QJsonObject Section::toJson() const
{
    return QJsonObject {
        { idKey, id.toString() },
        { nameKey, name },
        { descriptionKey, description },
        { nextIndexKey, nextIndex },
        { totalFileNameKey, totalFileName },
        { casesKey, recordsToJson(cases) },
    };
}

WriteResult Section::save() const
{
    return writeJSON(filePath, toJson());
}

Section Section::saveAs(QString const& newFilePath) const
{
    Section copy = *this;
    copy.filePath = newFilePath;
    QDir const from = dir();
    QDir const to = copy.dir();
    for (Case const& c : cases)
        if (!copyCaseFiles(from, to, c))
            return Section();
    if (!totalFileName.isEmpty() && !copyNamed(from, to, totalFileName, MaxDocumentFileSize))
        return Section();
    return copy.save() ? copy : Section();
}

bool Section::remove()
{
    if (!isValid())
        return false;
    // The absolute path is needed for removing the folder: for a filePath such as "a.kvs", dir()
    // is ".", whose dirName() is not the folder's real name.
    QDir const folder(dir().absolutePath());
    for (Case const& c : qAsConst(cases)) {
        if (!c.questionFileName.isEmpty())
            removeNamed(folder, c.questionFileName);
        if (!c.answerFileName.isEmpty())
            removeNamed(folder, c.answerFileName);
    }
    cases.clear();
    if (!totalFileName.isEmpty()) {
        removeNamed(folder, totalFileName);
        totalFileName.clear();
    }
    // The results of removing the documents are ignored; only this one decides. While the section
    // file remains, the folder is not touched.
    if (!QFile::remove(filePath))
        return false;
    removeFolderIfEmpty(folder);
    return true;
}

QList<Section> Section::findAll(QString const& folder)
{
    QList<Section> sections;
    // One listing per folder; a section reached through a link leading out of the folder, which
    // would later be saved or removed out there, is left out by the walk.
    walkFolderFiles(folder, QStringLiteral("*.kvs"), [&sections](QString const&, QFileInfoList const& files) {
        for (QFileInfo const& file : files) {
            Section section;
            // open() reads from filePath, so it comes first. Being absolute, it stays right if the
            // working directory changes later.
            section.filePath = file.absoluteFilePath();
            if (section.open())
                sections.append(section);
        }
    });
    return sections;
}
