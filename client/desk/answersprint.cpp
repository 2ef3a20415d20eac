#include "answersprint.h"

#include "answersdocument.h"
#include "folderdocument.h"
#include "messageboxes.h"
#include "savefile.h"
#include "section.h"
#include "solutionregistry.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

QString const saveErrorTitle = QStringLiteral("Ошибка при сохранении");
QString const pdfErrorText
    = QStringLiteral("При сохранении PDF произошла ошибка. Невозможно сохранить файл.");
QString const pdfDialogCaption = QStringLiteral("Путь к файлу PDF");
QString const pdfFilter = QStringLiteral("PDF (*.pdf)");
QString const previewTitle = QStringLiteral("Печать ответов");

QMarginsF const pageMargins(20, 15, 15, 15);

QString proposedPdfPath(Section const& section)
{
    return QDir::homePath() + QLatin1Char('/') + SolutionRegistry::currentUser() + QLatin1Char(' ')
        + QFileInfo(section.name).baseName() + QStringLiteral(".pdf");
}

// A PDF ends with its trailer; one cut short by the writer has none.
bool isWholePdf(QByteArray const& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

} // namespace

namespace AnswersPrint {

std::unique_ptr<QTextDocument> makeDocument(Section const& section)
{
    // The case documents may name pictures and style sheets of the section folder, no others.
    auto document = std::make_unique<FolderDocument>();
    document->setFolder(section.dir());
    document->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    fillAnswersDocument(document.get(), section, SolutionRegistry::solutionFor(SolutionRegistry::Local, section),
        SolutionRegistry::currentUser(), QDate::currentDate());
    return document;
}

void printAnswers(QWidget* parent, Section const& section)
{
    std::unique_ptr<QTextDocument> const document = makeDocument(section);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(section.name);
    printer.setPageMargins(pageMargins, QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(previewTitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&document](QPrinter* target) { document->print(target); });
    dialog.exec();
}

void saveAnswersAsPdf(QWidget* parent, Section const& section)
{
    QString const path
        = QFileDialog::getSaveFileName(parent, pdfDialogCaption, proposedPdfPath(section), pdfFilter);
    if (path.isEmpty())
        return;
    std::unique_ptr<QTextDocument> const document = makeDocument(section);
    if (!writePdf(document.get(), path, section.name))
        showWarning(parent, saveErrorTitle, pdfErrorText);
}

bool writePdf(QTextDocument* document, QString const& path, QString const& title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Praxel"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(pageMargins, QPageLayout::Millimeter);
        document->print(&writer);
    }
    buffer.close();
    // Through a temporary file beside the target and a rename: no partial PDF at the path.
    return isWholePdf(buffer.data()) && saveWhole(path, buffer.data());
}

} // namespace AnswersPrint
