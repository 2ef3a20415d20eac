#pragma once

#include "caseimage.h"

#include <QDir>
#include <QWidget>

class QTextDocument;
class RichTextEdit;

namespace Ui {
class DocumentEditor;
}

// One case document being edited: its text in a rich-text editor, and the picture shown with it
// (chosen from a file, placed above or below the text, left, centred or right, at its own or a
// given size). The picture is kept apart from the text, as in the section file.
class DocumentEditor : public QWidget {
    Q_OBJECT

public:
    explicit DocumentEditor(QWidget* parent = nullptr);
    ~DocumentEditor() override;

    RichTextEdit* textEdit() const;
    // The document stays the caller's; null shows an empty, read-only editor.
    void setDocument(QTextDocument* document);
    // The total document has no picture.
    void setPictureAllowed(bool allowed);

    // Shows `image`, its file taken from `folder`; emits nothing.
    void setImage(QDir const& folder, CaseImage const& image);
    CaseImage image() const { return m_image; }

    // Brings the picture file into the folder and makes it the document's picture; a file that
    // is no picture, or too large, or cannot be copied is reported and changes nothing.
    bool choosePicture(QString const& sourcePath);

signals:
    void imageChanged(CaseImage image);

private slots:
    void askForPicture();
    void removePicture();
    void setVerticalAlignment(int index);
    void setHorizontalAlignment(int index);
    void setOwnSize(bool checked);
    void setWidth(int value);
    void setHeight(int value);

private:
    void showImage();
    void changeImage(CaseImage const& image);

    Ui::DocumentEditor* ui;
    QDir m_folder;
    CaseImage m_image;
    QSize m_pictureSize;
    QTextDocument* m_placeholder = nullptr;
    bool m_showing = false;
};
