#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "groupregistry.h"
#include "kvkit.h"
#include "loginform.h"
#include "messageboxes.h"
#include "section.h"
#include "sectionsform.h"
#include "settings.h"
#include "solutionregistry.h"
#include "textutils.h"
#include "trainingform.h"
#include "userpreferences.h"

#include <QCloseEvent>
#include <QDebug>
#include <QTabBar>
#include <QTimer>

namespace {
QString const titlePrefix = QStringLiteral("Korvel. Praxel v.");
QString const sectionsTabTitle = QStringLiteral("Список разделов");
QString const noSettingsTitle = QStringLiteral("Отсутствует файл с настройками");
QString const noSettingsText
    = QStringLiteral("Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. "
                     "Приложение может работать некорректно.");
QString const openErrorTitle = QStringLiteral("Ошибка при открытии");
QString const openErrorText = QStringLiteral("Не удалось открыть раздел.");
int const tabTitleLength = 16;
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
    connect(sectionsForm, SIGNAL(requestedOpen(Section)), this, SLOT(openSection(Section)));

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
        showWarning(this, noSettingsTitle, noSettingsText);
    GroupRegistry::loadGroups();
    loginForm->applySettings();
    sectionsForm->setSections(Section::findAll(settings().sectionsPath));
}

void MainWindow::onLogin()
{
    showMaximized();
    SolutionRegistry::setCurrentUser(loginForm->userName());
    SolutionRegistry::loadAllSolutions();
    loadUserPreferences();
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

// One tab per section id: a request for an open section shows its tab as it is, even when the
// request carries another copy of the section.
void MainWindow::openSection(Section section)
{
    if (TrainingForm* const open = openTabs.value(section.id)) {
        ui->tabWidget->setCurrentWidget(open);
        return;
    }
    auto* form = new TrainingForm(this);
    if (!form->setSection(section)) {
        delete form;
        showWarning(this, openErrorTitle, openErrorText);
        return;
    }
    addSectionTab(form, section);
}

void MainWindow::addSectionTab(TrainingForm* form, Section const& section)
{
    // A tab bar takes "&" for the mark of a shortcut letter; doubled, it is shown as it is.
    QString const title = trim(section.name, tabTitleLength).replace(QLatin1Char('&'), QStringLiteral("&&"));
    ui->tabWidget->addTab(form, title);
    ui->tabWidget->setCurrentWidget(form);
    openTabs.insert(section.id, form);
    connect(form, SIGNAL(savedSolution(Solution)), this, SLOT(onSolutionSaved(Solution)));
}

// Any saved answer may change the progress of any entry, so all of them are refreshed.
void MainWindow::onSolutionSaved(Solution)
{
    sectionsForm->updateProgress();
}

void MainWindow::on_tabWidget_tabCloseRequested(int index)
{
    if (index == ui->tabWidget->indexOf(sectionsForm))
        return;
    closeTab(ui->tabWidget->widget(index));
}

bool MainWindow::closeTab(QWidget* page)
{
    auto* form = qobject_cast<TrainingForm*>(page);
    if (form == nullptr || !form->prepareToClose())
        return false;
    openTabs.remove(form->sectionId());
    delete form;
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    int const sectionsIndex = ui->tabWidget->indexOf(sectionsForm);
    for (int index = ui->tabWidget->count() - 1; index >= 0; --index) {
        if (index == sectionsIndex)
            continue;
        if (!closeTab(ui->tabWidget->widget(index))) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
