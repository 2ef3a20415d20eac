#pragma once

#include <QMainWindow>

namespace Ui {
class MainWindow;
}

class LoginForm;
class SectionsForm;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

private slots:
    void loadSettings();
    void onLogin();

private:
    void addSectionsTab();

    Ui::MainWindow* ui;
    LoginForm* loginForm;
    SectionsForm* sectionsForm;
};
