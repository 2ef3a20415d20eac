#include "reviewpdf.h"

#include "answersdocument.h"
#include "boundedfile.h"
#include "reviewboard.h"
#include "savefile.h"
#include "validators.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

namespace {

QString const fileNamePattern = QStringLiteral("%1 — %2");
QString const fileNameTail = QStringLiteral(" — отзыв.pdf");
QString const fallbackName = QStringLiteral("отзыв.pdf");
QString const titlePattern = QStringLiteral("%1 — %2");

// The characters Windows refuses in a name, and control characters, become "_". With the
// name's fixed tail it can be no device name and end in no dot or space.
QString windowsSafe(QString const& text)
{
    QString safe;
    for (QChar const c : text)
        safe += (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c)) ? QChar(u'_') : c;
    return safe.trimmed();
}

// The learner's documents are read from wherever the work's answers lie (a shared folder and
// folders of hand-ins may each hold some) into one folder, each under a name of its own, so that
// the document and shownFeedback read one solution folder as the learner's program does.
Solution copiedSolution(LearnerWork const& work, QDir const& copies)
{
    Solution solution = work.answers;
    solution.dirPath = copies.path();
    for (int i = 0; i < solution.answers.size(); ++i) {
        Answer& answer = solution.answers[i];
        if (answer.fileName.isEmpty())
            continue;
        QByteArray const bytes
            = readFileInside(QDir(work.documentFolder(answer.caseId)), answer.fileName, MaxDocumentFileSize);
        QString const copyName = QStringLiteral("%1.html").arg(i);
        // A document that does not read stays missing: the document says so under its case.
        if (bytes.isNull() || !saveWhole(copies.filePath(copyName), bytes).ok())
            answer.fileName = QStringLiteral("missing-%1.html").arg(i);
        else
            answer.fileName = copyName;
    }
    return solution;
}

} // namespace

namespace ReviewPdf {

QString proposedFileName(QString const& userName, QString const& sectionName)
{
    // A long name is cut in the learner's and section's part: the end says what the file is.
    QString const stem = windowsSafe(fileNamePattern.arg(userName.trimmed(), sectionName.trimmed()));
    QString const name = fittedName(stem, fileNameTail) + fileNameTail;
    return isPlainFolderName(name) ? name : fallbackName;
}

bool write(ReviewBoard const& board, int sectionIndex, QString const& userName, QString const& path)
{
    LearnerWork const* const work = board.workOf(sectionIndex, userName);
    QTemporaryDir copies;
    if (work == nullptr || !copies.isValid())
        return false;
    Section const& section = board.sections().at(sectionIndex);
    Solution const solution = copiedSolution(*work, QDir(copies.path()));
    AnswersContent const content { section, solution, solution.dir(),
        shownFeedback(solution, board.reviewsOf(userName, section.id)), userName, QDate::currentDate() };
    std::unique_ptr<QTextDocument> const document = makeAnswersDocument(content);
    return writeAnswersPdf(document.get(), path, titlePattern.arg(userName, section.name));
}

} // namespace ReviewPdf
