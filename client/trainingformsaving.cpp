// What the training form writes: entered answers, typed answers before the tab closes, the
// transfer of a finished section to the shared folder, and the archive of the answers.

#include "trainingform.h"
#include "ui_trainingform.h"

#include "answerdraft.h"
#include "busycursor.h"
#include "desktophelpers.h"
#include "handin.h"
#include "messageboxes.h"
#include "questionpage.h"
#include "settings.h"
#include "solutionregistry.h"
#include "totalpage.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QListWidgetItem>
#include <algorithm>

using SolutionRegistry::Local;
using SolutionRegistry::Server;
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

// Whether `solution` holds, for every case of the section, a final answer whose document is
// there: only then are the answers where they should be.
bool holdsEveryEnteredAnswer(Solution const& solution, Section const& section)
{
    for (Case const& c : section.cases) {
        Answer const answer = solution.answer(c);
        if (!answer.isFinal() || !solution.hasDocument(answer))
            return false;
    }
    return true;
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

void TrainingForm::saveEnteredAnswerOnServer(QuestionPage* page, bool savedLocally)
{
    bool stored = false;
    {
        BusyCursor const busy;
        Solution server = SolutionRegistry::solutionFor(Server, section);
        stored = storeAnswer(page, Server, server);
    }
    if (!stored)
        showWarning(
            this, saveErrorTitle, savedLocally ? serverSaveFailed + savedLocallyToo : serverSaveFailed);
}

bool TrainingForm::prepareToClose()
{
    Solution local = SolutionRegistry::solutionFor(Local, section);
    Solution server;
    if (usesSharedFolder())
        server = SolutionRegistry::solutionFor(Server, section);

    bool savedLocally = false;
    bool asked = false;
    for (QuestionPage* page : questionPages()) {
        if (!page->isModified())
            continue;
        if (storeAnswer(page, Local, local)) {
            savedLocally = true;
            page->discardDraft();
        } else {
            // Not stored here: a refusal below must leave the text counted as unsaved.
            page->setModified(true);
            if (!asked && !askYesNo(this, saveErrorTitle, closeAnyway))
                return false;
            asked = true;
        }
        // Failures in the shared folder are not reported: the transfer at completion retries.
        if (server.isValid())
            storeAnswer(page, Server, server);
    }
    if (savedLocally)
        emit savedSolution(local);
    return true;
}

// Merges the local answers into the shared solution; true only when the shared copy then holds
// every entered answer with its text. With `unlessEqual` nothing is written when it already does
// with the same answers in the same versions; equal counts alone are not enough, as an answer may
// be final here and still interim there.
bool TrainingForm::transferLocalToServer(bool unlessEqual)
{
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    Solution server = SolutionRegistry::solutionFor(Server, section);
    if (!server.isValid())
        return false;
    if (unlessEqual && server.isEqual(local) && holdsEveryEnteredAnswer(server, section))
        return true;
    return SolutionRegistry::mergeSolution(local, Server, server) && holdsEveryEnteredAnswer(server, section);
}

void TrainingForm::showTransferState()
{
    if (!usesSharedFolder())
        totalPage->showArchiveOffer();
    else if (transferLocalToServer(true))
        totalPage->showTransferSuccess();
    else
        totalPage->showTransferError();
}

void TrainingForm::transferSolution()
{
    if (transferLocalToServer(false))
        totalPage->showTransferSuccess();
    else
        showWarning(this, saveErrorTitle, serverSaveFailed);
}

void TrainingForm::createSolutionArchive(QString path)
{
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    // An archive without the text of an entered answer would hand over less than it claims.
    if (!isComplete() || !holdsEveryEnteredAnswer(local, section)) {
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
