/*
 * Makes the temporary folders for the editor's tests and plays a user's steps on the editor's
 * widgets, each found by its object name. Some steps send mouse and key events, others set a
 * widget's value directly. The answer to a file dialog has to be handed to the ModalAnswerer
 * before the click that opens the dialog, the order choosePicture() follows. A failed QVERIFY or
 * QCOMPARE returns only from the function it stands in, so the calling test goes on after a failed
 * step.
 */
#include "editorfixture.h"

#include "documenteditor.h"
#include "typetext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

EditorPlace::EditorPlace()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("sections"));
    QDir(m_dir.path()).mkpath(QStringLiteral("pictures"));
}

// Only joins the path: nothing is created, and an absolute `relative` comes back as it is.
QString EditorPlace::sectionPath(QString const& relative) const
{
    return QDir(sectionsPath()).absoluteFilePath(relative);
}

QString EditorPlace::picture(QString const& name, int width, int height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QString const file = m_dir.filePath(QStringLiteral("pictures/") + name);
    // An empty path tells the caller that the picture could not be written.
    return image.save(file, "PNG") ? file : QString();
}

namespace Drive {

void click(QWidget* window, char const* button)
{
    auto* pushButton = child<QPushButton>(window, button);
    // A disabled button would swallow the click silently, so it fails here with the button's name
    // as the message.
    QVERIFY2(pushButton != nullptr && pushButton->isEnabled(), button);
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

void answerFileDialog(ModalAnswerer& answerer, QString const& path)
{
    // `path` is captured by value because the handler may run after the caller's string is gone.
    answerer.handleDialog([path](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(fileDialog != nullptr);
        // The folder, then the name typed into the name field, as an organiser would. selectFile()
        // leaves that field alone while it has the focus, as it has once Windows activates the
        // dialog; accepting an empty field only opens the selected folder.
        // A folder not made yet is typed as part of the name, as the dialog lets a user do.
        QDir folder = QFileInfo(path).absoluteDir();
        // With "/t/new/a.kvs" and no "/t/new", the folder becomes "/t" and the name typed below is
        // "new/a.kvs".
        while (!folder.exists() && folder.cdUp()) { }
        fileDialog->setDirectory(folder.absolutePath());
        auto* nameEdit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameEdit == nullptr) {
            // Closed before QFAIL, which returns at once and would leave the dialog open.
            fileDialog->reject();
            QFAIL("the file dialog has no name field");
        }
        nameEdit->setText(folder.relativeFilePath(path));
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog*>(fileDialog)->accept();
        // A dialog still open would wait for ever; close it and say what it held.
        bool const closed = !fileDialog->isVisible();
        if (!closed)
            fileDialog->reject();
        // `closed` was read before reject() hid the dialog, so the failure is still reported.
        QVERIFY2(closed,
            qPrintable(QStringLiteral("the file dialog stayed open on ")
                + fileDialog->selectedFiles().join(QStringLiteral(", "))));
    });
}

void trigger(QWidget* window, char const* action)
{
    auto* found = child<QAction>(window, action);
    // trigger() does nothing on a disabled action, so the step would otherwise pass without
    // effect.
    QVERIFY2(found != nullptr && found->isEnabled(), action);
    found->trigger();
}

void retype(QWidget* window, char const* lineEdit, QString const& text)
{
    auto* edit = child<QLineEdit>(window, lineEdit);
    QVERIFY2(edit != nullptr && edit->isEnabled(), lineEdit);
    // With the whole text selected, one Delete empties the field, and the new text is typed into
    // an empty edit.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void typeDocument(QWidget* window, char const* documentEditor, QString const& text)
{
    auto* editor = child<DocumentEditor>(window, documentEditor);
    QVERIFY2(editor != nullptr, documentEditor);
    // Searched inside the one document editor, so a text edit of the same name elsewhere in the
    // window is not taken.
    auto* edit = child<QTextEdit>(editor, "textEdit");
    edit->moveCursor(QTextCursor::End);
    typeText(edit, text);
}

void choosePicture(ModalAnswerer& answerer, QWidget* window, char const* documentEditor, QString const& file,
    CaseImage const& placement)
{
    auto* editor = child<DocumentEditor>(window, documentEditor);
    QVERIFY2(editor != nullptr, documentEditor);
    answerFileDialog(answerer, file);
    click(editor, "choosePictureButton");
    // Nothing left pending means that the click did open a dialog and that it used up the answer.
    QCOMPARE(answerer.pending(), 0);
    child<QComboBox>(editor, "vertAlignCombo")->setCurrentIndex(placement.vertAlign == Bottom ? 1 : 0);
    // Relies on the combo's entries standing in the order of the enum's values.
    child<QComboBox>(editor, "horAlignCombo")->setCurrentIndex(int(placement.horAlign));
    // The width alone decides: 0 × 0 ticks the own-size box and leaves the spin boxes alone, 120 ×
    // 80 unticks it and fills both.
    bool const stated = placement.width > 0;
    child<QCheckBox>(editor, "ownSizeCheck")->setChecked(!stated);
    if (stated) {
        child<QSpinBox>(editor, "widthSpin")->setValue(placement.width);
        child<QSpinBox>(editor, "heightSpin")->setValue(placement.height);
    }
}

void selectSection(QWidget* window, int row)
{
    child<QListWidget>(window, "sectionList")->setCurrentRow(row);
}

void selectCase(QWidget* window, int row)
{
    child<QListWidget>(window, "caseList")->setCurrentRow(row);
}

QStringList caseNames(QWidget* window)
{
    QStringList names;
    auto* list = child<QListWidget>(window, "caseList");
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

} // namespace Drive
