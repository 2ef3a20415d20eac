#pragma once

#include <QList>
#include <QString>

class MainWindow;
class QListWidgetItem;
class QTabWidget;
class SectionWidget;
class TrainingForm;

// Small steps of a user at the main window, for the tests that drive it whole.

// The entries of the list of sections, in list order.
QList<SectionWidget*> sectionEntries(MainWindow const& window);
// Waits for the start-up to fill the login form, then logs in with a typed surname and name.
void logInByName(MainWindow& window, QString const& surname, QString const& firstName);
// Presses the button of the list entry at `index`.
void openEntry(MainWindow& window, int index);
QTabWidget* tabsOf(MainWindow const& window);
TrainingForm* currentForm(MainWindow const& window);

// In a training form: the list item of the case named `caseName`.
QListWidgetItem* caseItemOf(TrainingForm& form, QString const& caseName);
// Shows the case's question page and appends `text` (any script) to its answer.
void typeIntoCase(TrainingForm& form, QString const& caseName, QString const& text);
// Presses a visible button of the page the form shows.
void clickOnShownPage(TrainingForm& form, QString const& button);
QString shownPageName(TrainingForm& form);
