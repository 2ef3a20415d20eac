#include "reviewpdf.h"

#include "answersdocument.h"
#include "boundedfile.h"
#include "reviewboard.h"
#include "savefile.h"
#include "validators.h"

#include <QDate>
#include <QDir>
#include <QRegExp>
#include <QTemporaryDir>

namespace {

QString const fileNamePattern = QStringLiteral("%1 — %2 — отзыв");
QString const pdfSuffix = QStringLiteral(".pdf");
QString const fallbackName = QStringLiteral("отзыв.pdf");
QString const titlePattern = QStringLiteral("%1 — %2");

QString windowsSafe(QString const& text)
{
    QString safe;
    for (QChar const c : text)
        safe += (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c)) ? QChar(u'_') : c;
    safe = safe.trimmed();
    // "CON — …" is no device name, but a stem that is one (an empty learner and section) is.
    static QRegExp const device(
        QStringLiteral("(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?"), Qt::CaseInsensitive);
    if (device.exactMatch(safe))
        safe.prepend(QLatin1Char('_'));
    return safe;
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
    QString const stem = windowsSafe(fileNamePattern.arg(userName.trimmed(), sectionName.trimmed()));
    QString const name = fittedName(stem, pdfSuffix) + pdfSuffix;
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
