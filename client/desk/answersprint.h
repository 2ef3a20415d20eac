#pragma once

#include <QString>

#include <memory>

struct Section;
class QTextDocument;
class QWidget;

// The logged-in learner's answers to a section (answersdocument.h), printed or saved as a PDF.
namespace AnswersPrint {

// The document of the current user's local answers, dated today.
std::unique_ptr<QTextDocument> makeDocument(Section const& section);

// "Печать…": the system's print dialog with a preview.
void printAnswers(QWidget* parent, Section const& section);

// "Сохранить в PDF…": asks where, writes the PDF and warns when it could not be written.
void saveAnswersAsPdf(QWidget* parent, Section const& section);

// Writes `document` as a PDF with selectable text. The file at `path` is replaced only by a
// complete PDF: on any failure it stays as it was (or absent) and the result is false.
bool writePdf(QTextDocument* document, QString const& path, QString const& title);

} // namespace AnswersPrint
