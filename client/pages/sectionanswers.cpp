#include "sectionanswers.h"

#include "answerdraft.h"
#include "feedbackregistry.h"
#include "fileutils.h"
#include "handin.h"
#include "htmlwriter.h"
#include "questionpage.h"
#include "savefile.h"
#include "settings.h"
#include "solutionregistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <memory>

using SolutionRegistry::Local;

namespace {

// A file server that went away under a hard mount can block for minutes; the learner is told
// after this long, and the answer goes again with the next store or the transfer.
int sharedStoreTimeout = 15000;

SharedPlace::WrittenAnswer writtenAnswer(Solution const& solution, Case const& c, QByteArray const& document)
{
    Answer const answer = solution.answer(c);
    return SharedPlace::WrittenAnswer { answer.caseId, answer.fileName, answer.isFinal(), document };
}

} // namespace

SectionAnswers::SectionAnswers(Section const& newSection, QObject* parent)
    : QObject(parent)
    , section(newSection)
{
    connect(FeedbackRegistry::notifier(), &FeedbackRegistry::Notifier::changed, this,
        [this](QUuid const& sectionId) {
            if (sectionId == section.id)
                emit feedbackChanged();
        });
}

QList<FeedbackEntry> SectionAnswers::feedback() const
{
    return FeedbackRegistry::shownFor(section.id);
}

void SectionAnswers::readFeedback()
{
    SolutionRegistry::queueFeedbackRead(section.id);
}

void SectionAnswers::markFeedbackSeen()
{
    FeedbackRegistry::markSeen(section.id);
}

WriteResult SectionAnswers::writeAnswer(QuestionPage& page, Solution& solution, QByteArray& document)
{
    // Without a folder of its own the document would land in the working folder.
    if (solution.dirPath.isEmpty())
        return WriteResult::failed(WriteFailure::MissingFolder, QString());
    Solution updated = solution;
    Answer& answer = updated.addAnswer(page.answerCase());
    if (page.isAnswered())
        answer.markAsFinal();
    else if (answer.version == FinalVersion)
        return WriteResult::failed(WriteFailure::Other, QString());
    else
        answer.version = nextInterimVersion(answer.version);
    // The name comes from the section file: it must not lead the write out of the folder.
    QString const path = pathInside(updated.dir(), answer.fileName);
    if (path.isEmpty())
        return WriteResult::failed(WriteFailure::NameRefused, answer.fileName);
    // Saved at the editor's own size, whatever size the learner reads it at; a copy is made only
    // when the learner reads it at another size.
    QTextDocument* const shown = page.editedDocument();
    QFont const ownFont = page.answerFont();
    std::unique_ptr<QTextDocument> copy;
    if (shown->defaultFont() != ownFont) {
        copy.reset(shown->clone());
        copy->setDefaultFont(ownFont);
    }
    QByteArray const bytes = formattedDocument(path, copy ? copy.get() : shown);
    if (bytes.isNull())
        return WriteResult::failed(WriteFailure::Other, path);
    WriteResult const saved = saveWhole(path, bytes);
    if (!saved)
        return saved;
    solution = updated;
    document = bytes;
    page.setModified(false);
    return saved;
}

bool SectionAnswers::usesSharedFolder()
{
    return settings().answerType() == ServerAnswers;
}

Solution& SectionAnswers::local()
{
    if (!held.isValid())
        held = SolutionRegistry::solutionFor(Local, section);
    return held;
}

bool SectionAnswers::isComplete()
{
    Solution const& solution = local();
    return solution.isValid() && solution.finalAnswersWithDocumentNum() == section.cases.size();
}

// Once the document is written `solution` holds the answer, stored or not, so that a later store
// of the same copy takes it along; the held solution follows only what was stored.
WriteResult SectionAnswers::storeLocally(
    QuestionPage& page, Solution& solution, SharedPlace::WrittenAnswer& written)
{
    // A solution that could not be made at all has no folder to tell about.
    if (!solution.isValid())
        return WriteResult::failed(diagnoseWriteFailure(SolutionRegistry::placeFolder(Local), 0), QString());
    QByteArray document;
    WriteResult result = writeAnswer(page, solution, document);
    if (result)
        result = SolutionRegistry::storeSolution(Local, solution);
    if (!result)
        return result;
    held = solution;
    page.discardDraft(held.dirPath);
    written = writtenAnswer(held, page.answerCase(), document);
    return result;
}

bool SectionAnswers::writeUnsaved(
    QuestionPage& page, Solution& unsaved, QString& staging, QList<SharedPlace::WrittenAnswer>& written)
{
    if (staging.isEmpty())
        unsaved = stagingFor(staging);
    QByteArray document;
    if (!unsaved.isValid() || !writeAnswer(page, unsaved, document))
        return false;
    written.append(writtenAnswer(unsaved, page.answerCase(), document));
    return true;
}

bool SectionAnswers::storeEntered(QuestionPage& page)
{
    Solution solution = local();
    SharedPlace::WrittenAnswer written;
    WriteResult const stored = storeLocally(page, solution, written);
    bool const savedLocally = stored.ok();
    if (savedLocally)
        emit solutionSaved(held);
    else
        emit localStoreFailed(stored.failure);
    if (usesSharedFolder()) {
        // The page's answer goes as it was just written locally; the rest of the local copy is
        // merged in, so that an answer whose store failed or ran past its time is carried by the
        // next one.
        if (savedLocally) {
            queueSharedStore(held, { written }, true, true);
        } else {
            // The answer is not in the local folder: it goes from a copy of its own.
            QString staging;
            Solution unsaved;
            QList<SharedPlace::WrittenAnswer> answers;
            if (!writeUnsaved(page, unsaved, staging, answers)) {
                if (!staging.isEmpty())
                    QDir(staging).removeRecursively();
                unsaved = Solution();
                staging.clear();
            }
            queueSharedStore(unsaved, answers, true, false, staging);
        }
    }
    // The shared store also clears the page's modified state; until the answer is stored here it
    // stays unsaved, so that closing the tab tries again.
    if (!savedLocally)
        page.setModified(true);
    return savedLocally;
}

bool SectionAnswers::storeBeforeClose(
    QList<QuestionPage*> const& pages, std::function<bool()> const& agreeToLose)
{
    Solution solution = local();
    bool const shared = usesSharedFolder();
    QString staging;
    Solution unsaved;
    QList<SharedPlace::WrittenAnswer> writtenLocally;
    QList<SharedPlace::WrittenAnswer> writtenUnsaved;

    bool savedLocally = false;
    bool asked = false;
    for (QuestionPage* page : pages) {
        if (!page->isModified())
            continue;
        SharedPlace::WrittenAnswer written;
        if (storeLocally(*page, solution, written)) {
            savedLocally = true;
            writtenLocally.append(written);
            continue;
        }
        // Not stored here: a refusal below must leave the text counted as unsaved.
        page->setModified(true);
        if (!asked && !agreeToLose())
            return false;
        asked = true;
        // What the local folder did not take may still reach the shared one.
        if (shared)
            writeUnsaved(*page, unsaved, staging, writtenUnsaved);
    }
    // Failures in the shared folder are not reported: the transfer at completion retries.
    if (shared && savedLocally)
        queueSharedStore(held, writtenLocally, false, true);
    if (shared && !staging.isEmpty())
        queueSharedStore(unsaved, writtenUnsaved, false, false, staging);
    if (savedLocally)
        emit solutionSaved(held);
    return true;
}

// The header (and answers) of the last stored local solution, or of a new one when the local
// folder has none.
Solution SectionAnswers::stagingFor(QString& staging) const
{
    Solution header = held;
    if (!header.isValid()) {
        header = Solution::createSolution(section);
        header.userName = SolutionRegistry::currentUser();
    }
    QTemporaryDir made;
    if (!made.isValid() || !header.isValid())
        return Solution();
    made.setAutoRemove(false);
    staging = made.path();
    Solution copy = header.cloneHeader(staging);
    copy.answers = header.answers;
    return copy;
}

void SectionAnswers::queueSharedStore(Solution const& source,
    QList<SharedPlace::WrittenAnswer> const& written, bool reported, bool savedLocally,
    QString const& staging)
{
    int const id = ++lastSharedStore;
    sharedStores.insert(id, SharedStore());
    // Waiting (at closing) counts from the queueing; the failure from the store's own start, so
    // that one queued behind a hanging store is not reported failed before it ran.
    QTimer::singleShot(sharedStoreTimeout, this, [this, id]() { sharedStoreQueuedTooLong(id); });
    auto const started = [this, id, reported, savedLocally]() {
        auto const found = sharedStores.find(id);
        if (found != sharedStores.end())
            found->started = true;
        QTimer::singleShot(sharedStoreTimeout, this,
            [this, id, reported, savedLocally]() { sharedStoreLate(id, reported, savedLocally); });
    };
    SolutionRegistry::queueSharedStore(
        source, written, this,
        [this, id, reported, savedLocally, staging](bool stored) {
            if (!staging.isEmpty())
                QDir(staging).removeRecursively();
            sharedStoreEnded(id, stored, reported, savedLocally);
        },
        started);
}

void SectionAnswers::sharedStoreEnded(int id, bool stored, bool reported, bool savedLocally)
{
    bool const wasSending = isSending();
    SharedStore const store = sharedStores.take(id);
    // A store past its time has been reported already.
    if (!stored && !store.reportedLate && reported)
        emit sharedStoreFailed(savedLocally);
    if (wasSending && !isSending())
        emit answersSent();
}

void SectionAnswers::sharedStoreQueuedTooLong(int id)
{
    auto const found = sharedStores.constFind(id);
    if (found != sharedStores.constEnd() && !found->started)
        sharedStoreOverdue(id);
}

void SectionAnswers::sharedStoreOverdue(int id)
{
    auto const found = sharedStores.find(id);
    if (found == sharedStores.end())
        return;
    bool const wasSending = isSending();
    found->overdue = true;
    if (wasSending && !isSending())
        emit answersSent();
}

void SectionAnswers::sharedStoreLate(int id, bool reported, bool savedLocally)
{
    auto const found = sharedStores.find(id);
    if (found == sharedStores.end())
        return;
    found->reportedLate = true;
    sharedStoreOverdue(id);
    if (reported)
        emit sharedStoreFailed(savedLocally);
}

bool SectionAnswers::isSending() const
{
    for (SharedStore const& store : sharedStores)
        if (!store.overdue)
            return true;
    return false;
}

void SectionAnswers::transfer(bool unlessEqual)
{
    SolutionRegistry::queueTransfer(local(), section, unlessEqual, this,
        [this, unlessEqual](bool transferred) { emit transferEnded(transferred, unlessEqual); });
}

// The archive packs the folder as it lies, so its solution file is judged as it lies there too.
SectionAnswers::ArchiveResult SectionAnswers::saveArchive(QString const& path)
{
    Solution inFolder = local();
    bool const read = inFolder.isValid() && inFolder.open();
    // An archive without the text of an entered answer would hand over less than it claims.
    if (!read || inFolder.finalAnswersWithDocumentNum() != section.cases.size()
        || !SharedPlace::holdsEveryEnteredAnswer(inFolder, section))
        return ArchiveResult::Incomplete;
    // The local copy of the mentor's feedback is the learner's to read, not to hand in.
    QStringList const skipped = AnswerDraft::fileNamePatterns()
        + QStringList { QStringLiteral("*.kvfb"), QStringLiteral("*.kvfb.??????") };
    if (!packHandIn(inFolder, section.name, path, skipped))
        return ArchiveResult::Failed;
    return ArchiveResult::Saved;
}

int SectionAnswers::sharedStoreTimeoutMs()
{
    return sharedStoreTimeout;
}

void SectionAnswers::setSharedStoreTimeoutForTests(int milliseconds)
{
    sharedStoreTimeout = milliseconds;
}
