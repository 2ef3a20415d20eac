/*
 * Keeps the unsaved text of an answer on disk while it is being typed. Each change reported to
 * onTextChanged sets two single-shot timers, and whichever runs out first calls saveNow, which
 * turns the document into HTML and writes it to the local solution folder of the current case. The
 * static functions work on a given folder and case alone; the members add the case, the on/off
 * switch and the timers. setCase has to come before the first write, since without a section there
 * is no folder to write to.
 */
#include "answerdraft.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "layoutlimits.h"
#include "savefile.h"
#include "solution.h"
#include "solutionregistry.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDocument>

namespace {

// With a key pressed every second the pause of 1500 ms never runs out, so the write comes from the
// second timer, 10000 ms after the first change.
int const defaultPause = 1500;
int const defaultLongest = 10000;

QString const answerSuffix = QStringLiteral(" Ответ.html");
QString const draftSuffix = QStringLiteral(" Черновик.draft");
QString const draftExtension = QStringLiteral(".draft");

// What the writer of a draft leaves at its end; a draft without it was cut short.
bool isCompleteHtml(QString const& text)
{
    return text.contains(QLatin1String("<html"), Qt::CaseInsensitive)
        && text.trimmed().endsWith(QLatin1String("</html>"), Qt::CaseInsensitive);
}

// Null text means refused, and read() relies on that.
QString draftText(QByteArray const& bytes)
{
    if (bytes.isEmpty())
        return QString();
    // A charset declared in the HTML wins; UTF-8 is only the fallback.
    QTextCodec* const codec = QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("UTF-8"));
    QTextCodec::ConverterState state;
    QString const text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // Bytes that don't decode count as damage, just like a missing end tag.
    if (state.invalidChars != 0 || !Qt::mightBeRichText(text) || !isCompleteHtml(text)
        || !fitsLayoutLimits(text))
        return QString();
    return text;
}

} // namespace

AnswerDraft::AnswerDraft(QTextDocument* document, QObject* parent)
    : QObject(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("answerDraft"));
    m_pause.setSingleShot(true);
    m_pause.setInterval(defaultPause);
    m_longest.setSingleShot(true);
    m_longest.setInterval(defaultLongest);
    connect(&m_pause, &QTimer::timeout, this, &AnswerDraft::saveNow);
    connect(&m_longest, &QTimer::timeout, this, &AnswerDraft::saveNow);
}

QString AnswerDraft::fileName(Case const& c)
{
    QString const& answer = c.answerFileName;
    if (answer.isEmpty())
        return QString();
    // The size check keeps a bare " Ответ.html" from losing its whole base: it becomes "
    // Ответ.html.draft", while "1 Ответ.html" gives "1 Черновик.draft".
    if (answer.endsWith(answerSuffix) && answer.size() > answerSuffix.size())
        return answer.left(answer.size() - answerSuffix.size()) + draftSuffix;
    return answer + draftExtension;
}

QStringList AnswerDraft::fileNamePatterns()
{
    // QSaveFile writes beside the target into "name.XXXXXX" and leaves it behind when killed.
    return { QStringLiteral("*.draft"), QStringLiteral("*.draft.??????") };
}

AnswerDraft::Contents AnswerDraft::read(QDir const& folder, Case const& c)
{
    QString const name = fileName(c);
    if (name.isEmpty())
        return Contents();
    QString const path = regularFileInside(folder, name);
    if (path.isEmpty())
        return Contents();
    QString const html = draftText(readBoundedFile(path, MaxFileSize));
    if (html.isNull())
        return Contents();
    return Contents { html, QFileInfo(path).lastModified() };
}

bool AnswerDraft::write(QDir const& folder, Case const& c, QString const& html)
{
    QString const name = fileName(c);
    QString const path = name.isEmpty() ? QString() : pathInside(folder, name);
    // QSaveFile would write to the link's target: a link in the draft's place is left alone.
    if (path.isEmpty() || QFileInfo(path).isSymLink() || !QFileInfo(path).absoluteDir().exists())
        return false;
    return saveWhole(path, html.toUtf8()).ok();
}

bool AnswerDraft::remove(QDir const& folder, Case const& c)
{
    QString const name = fileName(c);
    QString const path = name.isEmpty() ? QString() : pathInside(folder, name);
    if (path.isEmpty())
        return false;
    // exists() follows links, so a dangling one is seen only by isSymLink(); it is removed itself,
    // not its target.
    QFileInfo const info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return !info.isDir() && QFile::remove(path);
}

void AnswerDraft::setCase(Section const& section, Case const& c)
{
    // A write still pending would otherwise put the text under the new case's name.
    stop();
    m_section = section;
    m_case = c;
}

void AnswerDraft::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        stop();
}

AnswerDraft::Contents AnswerDraft::readStored() const
{
    QString const folder = solutionFolder();
    return folder.isEmpty() ? Contents() : read(QDir(folder), m_case);
}

bool AnswerDraft::discard()
{
    return discardIn(solutionFolder());
}

bool AnswerDraft::discardIn(QString const& folder)
{
    // Stopped first, or a timer still running would write the draft again after its removal.
    stop();
    return !folder.isEmpty() && remove(QDir(folder), m_case);
}

void AnswerDraft::setPauseInterval(int milliseconds)
{
    m_pause.setInterval(milliseconds);
}

void AnswerDraft::setLongestInterval(int milliseconds)
{
    m_longest.setInterval(milliseconds);
}

void AnswerDraft::onTextChanged()
{
    if (!m_enabled)
        return;
    // Restarts the wait on every change.
    m_pause.start();
    // Started once per run of typing, so that steady typing is saved as well.
    if (!m_longest.isActive())
        m_longest.start();
}

void AnswerDraft::saveNow()
{
    // Ends the run of typing, so the next change starts both timers afresh.
    stop();
    if (!m_enabled || m_document.isNull())
        return;
    QString const folder = solutionFolder();
    // Declaring the charset lets any reader of the file take it as UTF-8.
    QString const html = m_document->toHtml(QByteArrayLiteral("utf-8"));
    if (!folder.isEmpty() && write(QDir(folder), m_case, html))
        emit saved(QDateTime::currentDateTime());
    else
        emit saveFailed();
}

// May create and store a solution, even when called only to read or discard a draft; empty when
// that fails, which saveNow reports as saveFailed.
QString AnswerDraft::solutionFolder() const
{
    if (m_section.id.isNull())
        return QString();
    return SolutionRegistry::solutionFor(SolutionRegistry::Local, m_section).dirPath;
}

void AnswerDraft::stop()
{
    m_pause.stop();
    m_longest.stop();
}
