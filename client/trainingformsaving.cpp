// What the training form writes: entered answers, typed answers before the tab closes, the
// transfer of a finished section to the shared folder, and the archive of the answers.

#include "trainingform.h"
#include "ui_trainingform.h"

#include "answerdraft.h"
#include "desktophelpers.h"
#include "handin.h"
#include "messageboxes.h"
#include "questionpage.h"
#include "settings.h"
#include "sharedplace.h"
#include "solutionregistry.h"
#include "totalpage.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

using SolutionRegistry::Local;
using SolutionRegistry::SolutionPlace;

namespace {

QString const saveErrorTitle = QStringLiteral("Ошибка при сохранении");
QString const localSaveFailed
    = QStringLiteral("Не удалось сохранить ответ локально. Возможно, приложение настроено неверно.");
QString const serverSaveFailed
    = QStringLiteral("Не удалось сохранить ответ на сервере. Нет доступа к папке для ответов.");
QString const savedLocallyToo = QStringLiteral(" Ответ был сохранен локально.");
QString const closeAnyway = QStringLiteral("Не удалось сохранить ответы локально. Вы можете потерять "
                                           "введенные вами данные. Все равно закрыть раздел?");
QString const incompleteArchive
    = QStringLiteral("Ответы по разделу не полны или повреждены. Невозможно сохранить архив.");
QString const archiveFailed
    = QStringLiteral("При сохранении архива произошла ошибка. Невозможно сохранить архив.");
QString const archiveSavedTitle = QStringLiteral("Архив сохранен");
QString const archiveSavedText = QStringLiteral("Архив с вашими ответами сохранен в файле:\n%1");
QString const closingNoteText
    = QStringLiteral("Ответы передаются на сервер. Раздел закроется, как только они будут отправлены.");

// A file server that went away under a hard mount can block for minutes; the learner is told
// after this long, and the answer goes again with the next store or the transfer.
int sharedStoreTimeout = 15000;

bool usesSharedFolder()
{
    return settings().answerType() == ServerAnswers;
}

// Writes the page's answer document into the solution's folder and stores the solution file.
// Once the document is written `solution` holds the answer, stored or not, so that a later store
// of the same copy takes it along.
bool storeAnswer(QuestionPage* page, SolutionPlace place, Solution& solution)
{
    return solution.isValid() && page->writeAnswer(solution)
        && SolutionRegistry::storeSolution(place, solution);
}

} // namespace

// In list order, so that the first modified case is the one that may raise the question.
QList<QuestionPage*> TrainingForm::questionPages() const
{
    QList<int> indices;
    for (CasePages const& entry : casePages)
        indices.append(entry.questionIndex);
    std::sort(indices.begin(), indices.end());
    QList<QuestionPage*> pages;
    for (int index : indices)
        if (auto* page = qobject_cast<QuestionPage*>(ui->stackedWidget->widget(index)))
            pages.append(page);
    return pages;
}

bool TrainingForm::saveEnteredAnswer(QuestionPage* page, QListWidgetItem* caseItem)
{
    bool const savedLocally = saveEnteredAnswerLocally(page, caseItem);
    if (usesSharedFolder())
        saveEnteredAnswerOnServer(page, savedLocally);
    // The shared store also clears the page's modified state; until the answer is stored here it
    // stays unsaved, so that closing the tab tries again.
    if (!savedLocally)
        page->setModified(true);
    return savedLocally;
}

bool TrainingForm::saveEnteredAnswerLocally(QuestionPage* page, QListWidgetItem* caseItem)
{
    Solution local = SolutionRegistry::solutionFor(Local, section);
    if (!storeAnswer(page, Local, local)) {
        showWarning(this, saveErrorTitle, localSaveFailed);
        return false;
    }
    page->discardDraft();
    caseItem->setIcon(listIcon("answered.png"));
    emit savedSolution(local);
    return true;
}

// The local copy, stored a moment ago, is what goes: a store that failed or ran past its time
// is carried by the next one, which merges the whole local solution.
void TrainingForm::saveEnteredAnswerOnServer(QuestionPage* page, bool savedLocally)
{
    QString const failureText = savedLocally ? serverSaveFailed + savedLocallyToo : serverSaveFailed;
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    if (savedLocally) {
        queueSharedStore(local, failureText);
        return;
    }
    // The answer is not in the local folder: it goes from a copy of its own.
    QString staging;
    Solution source = stagingFor(local, staging);
    bool const written = source.isValid() && page->writeAnswer(source);
    if (!written) {
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
        source = Solution();
        staging.clear();
    }
    queueSharedStore(source, failureText, staging);
}

Solution TrainingForm::stagingFor(Solution const& local, QString& staging) const
{
    Solution header = local;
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

void TrainingForm::queueSharedStore(
    Solution const& source, QString const& failureText, QString const& staging)
{
    int const id = ++lastSharedStore;
    sharedStores.insert(id, false);
    QTimer::singleShot(
        sharedStoreTimeout, this, [this, id, failureText]() { sharedStoreOverdue(id, failureText); });
    SolutionRegistry::queueSharedStore(source, this, [this, id, failureText, staging](bool stored) {
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
        sharedStoreEnded(id, stored, failureText);
    });
}

void TrainingForm::sharedStoreEnded(int id, bool stored, QString const& failureText)
{
    bool const wasSending = isSendingAnswers();
    bool const overdue = sharedStores.take(id);
    // A store past its time has been reported already.
    if (!stored && !overdue && !failureText.isNull())
        showWarning(this, saveErrorTitle, failureText);
    if (wasSending && !isSendingAnswers())
        emit answersSent();
}

void TrainingForm::sharedStoreOverdue(int id, QString const& failureText)
{
    auto const found = sharedStores.find(id);
    if (found == sharedStores.end())
        return;
    bool const wasSending = isSendingAnswers();
    *found = true;
    if (wasSending && !isSendingAnswers())
        emit answersSent();
    if (!failureText.isNull())
        showWarning(this, saveErrorTitle, failureText);
}

bool TrainingForm::isSendingAnswers() const
{
    for (bool overdue : sharedStores)
        if (!overdue)
            return true;
    return false;
}

void TrainingForm::showClosingNote()
{
    if (closingNote == nullptr) {
        closingNote = new QLabel(closingNoteText, this);
        closingNote->setObjectName(QStringLiteral("closingNote"));
        closingNote->setWordWrap(true);
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->insertWidget(0, closingNote);
    }
    closingNote->show();
}

int TrainingForm::sharedStoreTimeoutMs()
{
    return sharedStoreTimeout;
}

void TrainingForm::setSharedStoreTimeoutForTests(int milliseconds)
{
    sharedStoreTimeout = milliseconds;
}

bool TrainingForm::prepareToClose()
{
    Solution local = SolutionRegistry::solutionFor(Local, section);
    bool const shared = usesSharedFolder();
    QString staging;
    Solution unsaved;

    bool savedLocally = false;
    bool asked = false;
    for (QuestionPage* page : questionPages()) {
        if (!page->isModified())
            continue;
        if (storeAnswer(page, Local, local)) {
            savedLocally = true;
            page->discardDraft();
            continue;
        }
        // Not stored here: a refusal below must leave the text counted as unsaved.
        page->setModified(true);
        if (!asked && !askYesNo(this, saveErrorTitle, closeAnyway))
            return false;
        asked = true;
        // What the local folder did not take may still reach the shared one.
        if (shared && staging.isEmpty())
            unsaved = stagingFor(local, staging);
        if (unsaved.isValid())
            page->writeAnswer(unsaved);
    }
    // Failures in the shared folder are not reported: the transfer at completion retries.
    if (shared && savedLocally)
        queueSharedStore(local, QString());
    if (shared && !staging.isEmpty())
        queueSharedStore(unsaved, QString(), staging);
    if (savedLocally)
        emit savedSolution(local);
    return true;
}

void TrainingForm::showTransferState()
{
    if (!usesSharedFolder()) {
        totalPage->showArchiveOffer();
        return;
    }
    totalPage->showTransferRunning();
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    SolutionRegistry::queueTransfer(local, section, true, this, [this](bool transferred) {
        if (totalPage == nullptr)
            return;
        if (transferred)
            totalPage->showTransferSuccess();
        else
            totalPage->showTransferError();
    });
}

void TrainingForm::transferSolution()
{
    totalPage->showTransferRunning();
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    SolutionRegistry::queueTransfer(local, section, false, this, [this](bool transferred) {
        if (totalPage == nullptr)
            return;
        if (transferred) {
            totalPage->showTransferSuccess();
            return;
        }
        totalPage->showTransferError();
        showWarning(this, saveErrorTitle, serverSaveFailed);
    });
}

void TrainingForm::createSolutionArchive(QString path)
{
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    // An archive without the text of an entered answer would hand over less than it claims.
    if (!isComplete() || !SharedPlace::holdsEveryEnteredAnswer(local, section)) {
        showWarning(this, saveErrorTitle, incompleteArchive);
        return;
    }
    if (!packHandIn(local, section.name, path, AnswerDraft::fileNamePatterns()))
        showWarning(this, saveErrorTitle, archiveFailed);
    else if (!showInExplorer(path))
        // Where no file manager could be shown the learner would otherwise not know where it went.
        showInformation(this, archiveSavedTitle,
            archiveSavedText.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
