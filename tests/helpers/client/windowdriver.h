#pragma once

#include "formdriver.h"

#include "section.h"

#include <QList>
#include <QString>

class MainWindow;
class QTabWidget;
class SectionWidget;
class TrainingForm;

// Small steps of a user at the main window, for the tests that drive it whole; the steps inside
// a training form are in formdriver.h.

// The sections the start-up found, in list order; their entries are built when the list is
// first shown, after the login.
QList<Section> foundSections(MainWindow const& window);
// The entries of the list of sections, in list order.
QList<SectionWidget*> sectionEntries(MainWindow const& window);
// Waits for the start-up to fill the login form, then logs in with a typed surname and name and
// waits for the shared folder's agreement.
void logInByName(MainWindow& window, QString const& surname, QString const& firstName);
// The same without the wait.
void submitLogInByName(MainWindow& window, QString const& surname, QString const& firstName);
// As a learner who waits, after the login, for the shared folder to be read and agreed.
void waitForSharedFolder(MainWindow& window);
// Presses the button of the list entry at `index`.
void openEntry(MainWindow& window, int index);
QTabWidget* tabsOf(MainWindow const& window);
TrainingForm* currentForm(MainWindow const& window);
