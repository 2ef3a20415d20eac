#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;
class QWidget;
class TrainingForm;

// Small steps of a user in a training form, shared by every test that drives one.

QListWidget* caseListOf(TrainingForm& form);
// The page the form's stack shows, and its object name.
QWidget* shownPageOf(TrainingForm& form);
QString shownPageName(TrainingForm& form);

// The list item of the case named `caseName`, null when there is none.
QListWidgetItem* caseItemOf(TrainingForm& form, QString const& caseName);
// Clicks `item` in the form's list as a user does; fails the test for a null item.
void clickListItem(TrainingForm& form, QListWidgetItem* item, QString const& what);
// Shows the case's question page by clicking its list item.
void showQuestion(TrainingForm& form, QString const& caseName);
// Shows the case's question page and appends `text` (any script) to its answer.
void typeIntoCase(TrainingForm& form, QString const& caseName, QString const& text);
// The same, then presses the page's enter button and waits for the shared folder's work.
void enterAnswer(TrainingForm& form, QString const& caseName, QString const& text);
// The same without the wait.
void typeAndEnter(TrainingForm& form, QString const& caseName, QString const& text);
// Waits, with the events running, until the shared folder's queued work has ended and its
// results have reached the window.
void settleSharedWork();
// Presses a visible button of the page the form shows.
void clickOnShownPage(TrainingForm& form, QString const& button);
// Presses a button of the form's total page, then waits for the shared folder's work.
void clickOnTotalPage(TrainingForm& form, QString const& button);

// Whether the item shows the client's icon `name` (":/icons/<name>").
bool hasIcon(QListWidgetItem* item, QString const& name);
