#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "groupregistry.h"
#include "kvkit.h"
#include "loginform.h"
#include "section.h"
#include "sectionsform.h"
#include "settings.h"
#include "solutionregistry.h"

#include <QDebug>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

namespace {
QString const titlePrefix = QStringLiteral("Korvel. Praxel v.");
QString const sectionsTabTitle = QStringLiteral("Список разделов");
QString const noSettingsTitle = QStringLiteral("Отсутствует файл с настройками");
QString const noSettingsText = QStringLiteral(
    "Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. "
    "Приложение может работать некорректно.");
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , loginForm(nullptr)
    , sectionsForm(nullptr)
{
    ui->setupUi(this);
    setWindowTitle(titlePrefix + getVersion());

    KVKit::instance()->init();
    qDebug() << "KVKit: v." << KVKit::instance()->getVersion();

    loginForm = new LoginForm(this);
    ui->stackedWidget->addWidget(loginForm);
    sectionsForm = new SectionsForm(this);
    addSectionsTab();
    ui->stackedWidget->setCurrentWidget(loginForm);
    connect(loginForm, SIGNAL(login()), this, SLOT(onLogin()));

    // The settings are read only once the window is on screen.
    QTimer::singleShot(0, this, SLOT(loadSettings()));
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::loadSettings()
{
    if (!readSettings())
        QMessageBox::warning(this, noSettingsTitle, noSettingsText);
    GroupRegistry::loadGroups();
    loginForm->applySettings();
    sectionsForm->setSections(Section::findAll(settings().sectionsPath));
}

void MainWindow::onLogin()
{
    showMaximized();
    SolutionRegistry::setCurrentUser(loginForm->userName());
    SolutionRegistry::loadAllSolutions();
    sectionsForm->setUserName(loginForm->userName());
    sectionsForm->updateProgress();
    ui->tabWidget->setCurrentWidget(sectionsForm);
    ui->stackedWidget->setCurrentWidget(ui->mainPage);
}

// The list of sections is the permanent first tab: it gets no close button.
void MainWindow::addSectionsTab()
{
    int const index = ui->tabWidget->addTab(sectionsForm, sectionsTabTitle);
    ui->tabWidget->tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
    ui->tabWidget->tabBar()->setTabButton(index, QTabBar::RightSide, nullptr);
}
