/*
 * Prints a learner's answers to one section or saves them as a PDF. Both ways build a new document
 * through makeDocument, which joins the section, the current user's local solution and the
 * feedback shown on it, so the output matches what is stored at that moment. The preview draws
 * that document on request, and the PDF is written by writeAnswersPdf.
 */
#include "answersprint.h"

#include "answersdocument.h"
#include "feedbackregistry.h"
#include "messageboxes.h"
#include "section.h"
#include "solutionregistry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace {

// Translated on each call, since a constant would be set before main() could install a translator.
QString saveErrorTitle()
{
    return QCoreApplication::translate("AnswersPrint", "Ошибка при сохранении");
}
QString pdfErrorText()
{
    return QCoreApplication::translate(
        "AnswersPrint", "При сохранении PDF произошла ошибка. Невозможно сохранить файл.");
}
QString pdfDialogCaption()
{
    return QCoreApplication::translate("AnswersPrint", "Путь к файлу PDF");
}
QString const pdfFilter = QStringLiteral("PDF (*.pdf)");
QString previewTitle()
{
    return QCoreApplication::translate("AnswersPrint", "Печать ответов");
}

// Left, top, right, bottom: in millimetres, a page 210 wide keeps 175 for the text.
QMarginsF const pageMargins(20, 15, 15, 15);

QString proposedPdfPath(Section const& section)
{
    // baseName() keeps what lies after the last slash and before the first dot: for "user1" the
    // section "A/Unit.v2" proposes "user1 Unit.pdf" in the home folder.
    return QDir::homePath() + QLatin1Char('/') + SolutionRegistry::currentUser() + QLatin1Char(' ')
        + QFileInfo(section.name).baseName() + QStringLiteral(".pdf");
}

} // namespace

namespace AnswersPrint {

std::unique_ptr<QTextDocument> makeDocument(Section const& section)
{
    Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, section);
    return makeAnswersDocument(AnswersContent { section, solution, solution.dir(),
        FeedbackRegistry::shownFor(section.id), SolutionRegistry::currentUser(), QDate::currentDate() });
}

void printAnswers(QWidget* parent, Section const& section)
{
    std::unique_ptr<QTextDocument> const document = makeDocument(section);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(section.name);
    printer.setPageMargins(pageMargins, QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(previewTitle());
    // The preview may ask for painting repeatedly; the captured reference stays valid because
    // exec() blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&document](QPrinter* target) { document->print(target); });
    dialog.exec();
}

void saveAnswersAsPdf(QWidget* parent, Section const& section)
{
    QString const path
        = QFileDialog::getSaveFileName(parent, pdfDialogCaption(), proposedPdfPath(section), pdfFilter);
    // A cancelled dialog gives an empty path.
    if (path.isEmpty())
        return;
    std::unique_ptr<QTextDocument> const document = makeDocument(section);
    if (!writePdf(document.get(), path, section.name))
        showWarning(parent, saveErrorTitle(), pdfErrorText());
}

bool writePdf(QTextDocument* document, QString const& path, QString const& title)
{
    return writeAnswersPdf(document, path, title);
}

} // namespace AnswersPrint
