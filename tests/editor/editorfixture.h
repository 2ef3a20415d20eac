#pragma once

#include "caseimage.h"
#include "modalanswerer.h"

#include <QString>
#include <QTemporaryDir>

class DocumentEditor;
class EditorWindow;
class QWidget;

// A temporary place with a sections folder ("sections") and, apart from it, the pictures an
// organiser would choose from ("pictures").
class EditorPlace {
public:
    EditorPlace();
    QString sectionsPath() const { return m_dir.filePath(QStringLiteral("sections")); }
    QString sectionPath(QString const& relative) const;
    // A PNG of `width` × `height` pixels in the pictures folder; its path.
    QString picture(QString const& name, int width, int height) const;
    QString path(QString const& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Drives the editor window through its widgets, as an organiser would.
namespace Drive {

template <class T> T* child(QWidget* parent, char const* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

void click(QWidget* window, char const* button);
// Answers the next file dialog with `path`.
void answerFileDialog(ModalAnswerer& answerer, QString const& path);
void trigger(QWidget* window, char const* action);
// Replaces the line edit's text by typing.
void retype(QWidget* window, char const* lineEdit, QString const& text);
// Types at the end of the document shown by the named document editor.
void typeDocument(QWidget* window, char const* documentEditor, QString const& text);
// Chooses a picture through the editor's file dialog, then its placement and size (0 × 0 for
// its own size).
void choosePicture(ModalAnswerer& answerer, QWidget* window, char const* documentEditor, QString const& file,
    CaseImage const& placement);
// Chooses a row of the sections list.
void selectSection(QWidget* window, int row);
void selectCase(QWidget* window, int row);
QStringList caseNames(QWidget* window);

} // namespace Drive
