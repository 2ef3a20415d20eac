#pragma once

#include <QString>

#include <memory>

struct Section;
class QTextDocument;
class QWidget;

// The logged-in learner's answers to a section (answersdocument.h of the library), with the
// mentor's feedback shown on them, printed or saved as a PDF.
namespace AnswersPrint {

// The document of the current user's local answers and their shown feedback, dated today.
std::unique_ptr<QTextDocument> makeDocument(Section const& section);

// "Печать…": the system's print dialog with a preview.
void printAnswers(QWidget* parent, Section const& section);

// "Сохранить в PDF…": asks where, writes the PDF and warns when it could not be written.
void saveAnswersAsPdf(QWidget* parent, Section const& section);

// writeAnswersPdf of the library: the file at `path` is replaced only by a complete PDF.
bool writePdf(QTextDocument* document, QString const& path, QString const& title);

} // namespace AnswersPrint
