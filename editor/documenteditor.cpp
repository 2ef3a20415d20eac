#include "documenteditor.h"
#include "ui_documenteditor.h"

#include "desktophelpers.h"
#include "pictureimport.h"
#include "resourcefile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QTextDocument>

namespace {

QString const pictureTitle = QStringLiteral("Рисунок");
QString const noPictureText = QStringLiteral("Нет рисунка");
QString const pictureText = QStringLiteral("%1 (%2 × %3 точек)");
QString const chooseTitle = QStringLiteral("Выбор рисунка");
QString const chooseFilter = QStringLiteral("Изображения (*.png *.jpg *.jpeg *.gif *.bmp);;Все файлы (*)");
QString const notAPictureText = QStringLiteral("Файл «%1» не является изображением, которое можно показать.");
QString const tooLargeText = QStringLiteral("Изображение «%1» слишком велико: %2 × %3 точек. Уменьшите его, "
                                            "например до 2000 точек по большей стороне.");
QString const copyFailedText = QStringLiteral("Не удалось скопировать рисунок «%1» в папку раздела «%2».");

} // namespace

DocumentEditor::DocumentEditor(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DocumentEditor)
{
    ui->setupUi(this);
    connect(ui->choosePictureButton, &QPushButton::clicked, this, &DocumentEditor::askForPicture);
    connect(ui->removePictureButton, &QPushButton::clicked, this, &DocumentEditor::removePicture);
    connect(ui->vertAlignCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DocumentEditor::setVerticalAlignment);
    connect(ui->horAlignCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DocumentEditor::setHorizontalAlignment);
    connect(ui->ownSizeCheck, &QCheckBox::toggled, this, &DocumentEditor::setOwnSize);
    connect(ui->widthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DocumentEditor::setWidth);
    connect(ui->heightSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DocumentEditor::setHeight);
    setDocument(nullptr);
    showImage();
}

DocumentEditor::~DocumentEditor()
{
    delete ui;
}

RichTextEdit* DocumentEditor::textEdit() const
{
    return ui->textEdit;
}

void DocumentEditor::setDocument(QTextDocument* document)
{
    if (document == nullptr) {
        // An empty document of its own, so that nothing typed before a case is chosen goes anywhere.
        if (m_placeholder == nullptr)
            m_placeholder = new QTextDocument(this);
        ui->textEdit->showDocument(m_placeholder);
        ui->textEdit->setReadOnly(true);
        ui->pictureBox->setEnabled(false);
        return;
    }
    document->setDefaultFont(ui->textEdit->font());
    ui->textEdit->showDocument(document);
    ui->textEdit->setReadOnly(false);
    ui->pictureBox->setEnabled(true);
}

void DocumentEditor::setPictureAllowed(bool allowed)
{
    ui->pictureBox->setVisible(allowed);
}

void DocumentEditor::setImage(QDir const& folder, CaseImage const& image)
{
    m_folder = folder;
    m_image = image;
    // With no file name the size stays invalid, which showImage() recognises; the file is read
    // only when there is a name.
    m_pictureSize = image.fileName.isEmpty() ? QSize() : readPicture(folder, image.fileName).size();
    showImage();
}

bool DocumentEditor::choosePicture(QString const& sourcePath)
{
    ImportedPicture const picture = importPicture(m_folder, sourcePath);
    QString const name = QFileInfo(sourcePath).fileName();
    switch (picture.result) {
    case ImportedPicture::NotAPicture:
        showMessageBox(this, QMessageBox::Warning, pictureTitle, notAPictureText.arg(name), QMessageBox::Ok);
        return false;
    case ImportedPicture::TooLarge:
        showMessageBox(this, QMessageBox::Warning, pictureTitle,
            tooLargeText.arg(name).arg(picture.size.width()).arg(picture.size.height()), QMessageBox::Ok);
        return false;
    case ImportedPicture::CopyFailed:
        showMessageBox(this, QMessageBox::Warning, pictureTitle,
            copyFailedText.arg(name, QDir::toNativeSeparators(m_folder.absolutePath())), QMessageBox::Ok);
        return false;
    case ImportedPicture::Imported:
        break;
    }
    // Starting from the current image keeps its placement and any stated size when one picture
    // replaces another. m_pictureSize has to be set before changeImage(), which displays it.
    CaseImage image = m_image;
    image.fileName = picture.fileName;
    m_pictureSize = picture.size;
    changeImage(image);
    return true;
}

void DocumentEditor::askForPicture()
{
    QString const path
        = QFileDialog::getOpenFileName(this, chooseTitle, m_folder.absolutePath(), chooseFilter);
    if (!path.isEmpty())
        choosePicture(path);
}

void DocumentEditor::removePicture()
{
    // The file stays in the section folder: another case may show it too.
    changeImage(CaseImage());
}

void DocumentEditor::setVerticalAlignment(int index)
{
    if (m_showing)
        return;
    CaseImage image = m_image;
    image.vertAlign = index == 1 ? Bottom : Top;
    changeImage(image);
}

void DocumentEditor::setHorizontalAlignment(int index)
{
    if (m_showing)
        return;
    CaseImage image = m_image;
    image.horAlign = index == 2 ? Right : index == 1 ? Center : Left;
    changeImage(image);
}

void DocumentEditor::setOwnSize(bool checked)
{
    if (m_showing)
        return;
    CaseImage image = m_image;
    // No stated size: the client shows the picture as large as it is.
    image.width = checked ? 0 : ui->widthSpin->value();
    image.height = checked ? 0 : ui->heightSpin->value();
    changeImage(image);
}

void DocumentEditor::setWidth(int value)
{
    if (m_showing || ui->ownSizeCheck->isChecked())
        return;
    CaseImage image = m_image;
    image.width = value;
    changeImage(image);
}

void DocumentEditor::setHeight(int value)
{
    if (m_showing || ui->ownSizeCheck->isChecked())
        return;
    CaseImage image = m_image;
    image.height = value;
    changeImage(image);
}

void DocumentEditor::showImage()
{
    // Setting the combo boxes, the check box and the spin boxes below fires their change signals.
    // Without the flag, their slots would store half-updated values and call back into this
    // method.
    m_showing = true;
    bool const has = !m_image.fileName.isEmpty();
    ui->pictureLabel->setText(has
            ? pictureText.arg(m_image.fileName).arg(m_pictureSize.width()).arg(m_pictureSize.height())
            : noPictureText);
    ui->removePictureButton->setEnabled(has);
    ui->vertAlignCombo->setEnabled(has);
    ui->horAlignCombo->setEnabled(has);
    ui->ownSizeCheck->setEnabled(has);
    ui->vertAlignCombo->setCurrentIndex(m_image.vertAlign == Bottom ? 1 : 0);
    ui->horAlignCombo->setCurrentIndex(m_image.horAlign == Right ? 2 : m_image.horAlign == Center ? 1 : 0);
    // Both sides are needed: a width of 400 with a height of 0 counts as no stated size, so the
    // box is ticked and the picture's own size is shown.
    bool const stated = m_image.width > 0 && m_image.height > 0;
    ui->ownSizeCheck->setChecked(!stated);
    QSize const shown = stated ? QSize(m_image.width, m_image.height) : m_pictureSize;
    // A default QSize is invalid, with both sides -1; the spin boxes then get 1.
    ui->widthSpin->setValue(shown.isValid() ? shown.width() : 1);
    ui->heightSpin->setValue(shown.isValid() ? shown.height() : 1);
    ui->widthSpin->setEnabled(has && stated);
    ui->heightSpin->setEnabled(has && stated);
    m_showing = false;
}

void DocumentEditor::changeImage(CaseImage const& image)
{
    // Stored before the signal goes out, so a receiver that calls image() gets the new value. The
    // refresh itself emits nothing, so one change gives one signal.
    m_image = image;
    if (m_image.fileName.isEmpty())
        m_pictureSize = QSize();
    showImage();
    emit imageChanged(m_image);
}
