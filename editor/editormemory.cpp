#include "editormemory.h"

#include <QSettings>

namespace {

QString const geometryKey = QStringLiteral("window/geometry");
QString const lastFolderKey = QStringLiteral("folders/lastSectionsFolder");
QString const personalWordsKey = QStringLiteral("spelling/personalWords");
// A window manager's title bar and frame, which the size of the window leaves out.
QSize const frameAllowance(16, 40);
QSize const preferredSize(1280, 680);

QSettings memory()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("praxel"),
        QStringLiteral("praxel-editor"));
}

} // namespace

namespace EditorMemory {

QByteArray windowGeometry()
{
    return memory().value(geometryKey).toByteArray();
}

void setWindowGeometry(QByteArray const& geometry)
{
    memory().setValue(geometryKey, geometry);
}

QString lastFolder()
{
    return memory().value(lastFolderKey).toString();
}

void setLastFolder(QString const& path)
{
    memory().setValue(lastFolderKey, path);
}

QStringList personalWords()
{
    return memory().value(personalWordsKey).toStringList();
}

void addPersonalWord(QString const& word)
{
    QStringList words = personalWords();
    if (words.contains(word))
        return;
    words.append(word);
    memory().setValue(personalWordsKey, words);
}

} // namespace EditorMemory

QSize defaultEditorWindowSize(QSize const& available)
{
    return preferredSize.boundedTo(available - frameAllowance);
}
