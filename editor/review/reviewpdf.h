#pragma once

#include <QString>

class ReviewBoard;

// A learner's answers to a section with the mentor's reviews under them, as a PDF to hand back to
// a learner who has no shared folder to be sent feedback in: the document the learner's own
// program prints (answersdocument.h), with the store's reviews as the learner would be shown them.
namespace ReviewPdf {

// "<learner> — <section> — отзыв.pdf", made a name Windows takes: the characters it refuses and
// control characters become "_", and a long learner's and section's part is cut to fit.
QString proposedFileName(QString const& userName, QString const& sectionName);

// Writes the PDF of `userName`'s answers to the board's section `sectionIndex` at `path`, each
// entered answer followed by the verdict and comment of its review when the review is about the
// answer as it lies now (shownFeedback). The file at `path` is replaced only by a complete PDF;
// false when the learner has no work in the section or the PDF could not be written.
bool write(ReviewBoard const& board, int sectionIndex, QString const& userName, QString const& path);

} // namespace ReviewPdf
