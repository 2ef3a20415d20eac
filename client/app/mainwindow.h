#pragma once

#include "section.h"
#include "solution.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QUuid>

namespace Ui {
class MainWindow;
}

class LoginForm;
class SectionsForm;
class TrainingForm;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

protected:
    // Closes the section tabs from the last one down; the window stays open, and so do the
    // remaining tabs, at the first tab that refuses.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void loadSettings();
    void onLogin();
    void openSection(Section section);
    void onSolutionSaved(Solution solution);
    void closeRequestedTab(int index);
    void closeCurrentTab();
    void onSharedLoaded();
    // Opens the section asked for during the agreement once its own solutions agree.
    void openWaitingSection();
    void onWorkWithoutShared();
    void onFormAnswersSent();

private:
    void listSections();
    void addCloseShortcuts();
    void addSectionsTab();
    void addSectionTab(TrainingForm* form, Section const& section);
    // Lets the tab's form save what was typed; destroys it unless it refuses. A form still
    // sending answers to the shared folder stays, with a note, until they are sent or overdue;
    // that counts as closing (true).
    bool closeTab(QWidget* page);
    void destroyTab(TrainingForm* form);

    Ui::MainWindow* ui;
    LoginForm* loginForm;
    SectionsForm* sectionsForm;
    QHash<QUuid, TrainingForm*> openTabs;
    QSet<TrainingForm*> closingTabs;
    bool windowClosing = false;
    // The section asked for while the shared folder was still being agreed.
    Section waitingSection;
};
