#pragma once

#include "section.h"
#include "solution.h"

#include <QHash>
#include <QMainWindow>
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
    void on_tabWidget_tabCloseRequested(int index);

private:
    void addSectionsTab();
    void addSectionTab(TrainingForm* form, Section const& section);
    // Lets the tab's form save what was typed; destroys it unless it refuses.
    bool closeTab(QWidget* page);

    Ui::MainWindow* ui;
    LoginForm* loginForm;
    SectionsForm* sectionsForm;
    QHash<QUuid, TrainingForm*> openTabs;
};
