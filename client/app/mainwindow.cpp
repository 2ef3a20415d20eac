#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "aboutbox.h"
#include "accessiblescrollarea.h"
#include "groupregistry.h"
#include "kvkit.h"
#include "loginform.h"
#include "messageboxes.h"
#include "section.h"
#include "sectionsform.h"
#include "settings.h"
#include "sharedqueue.h"
#include "sharedsyncbar.h"
#include "solutionregistry.h"
#include "textutils.h"
#include "trainingform.h"
#include "userpreferences.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

namespace {
QString const titlePrefix = QStringLiteral("Korvel. Praxel v.");
QString sectionsTabTitle()
{
    return QCoreApplication::translate("MainWindow", "Список разделов");
}
QString noSettingsTitle()
{
    return QCoreApplication::translate("MainWindow", "Отсутствует файл с настройками");
}
QString noSettingsText()
{
    return QCoreApplication::translate("MainWindow",
        "Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. "
        "Приложение может работать некорректно.");
}
// A folder without a settings file is no training: the learner started the client in the wrong
// place, not from a broken installation.
QString noTrainingText()
{
    return QCoreApplication::translate("MainWindow",
        "В папке «%1» нет обучения: в ней нет файла Settings.json. Запустите программу из меню или "
        "укажите папку обучения: praxel --training ПАПКА. Пока программа работает с настройками по "
        "умолчанию.");
}
QString openErrorTitle()
{
    return QCoreApplication::translate("MainWindow", "Ошибка при открытии");
}
QString openErrorText()
{
    return QCoreApplication::translate("MainWindow", "Не удалось открыть раздел.");
}
int const tabTitleLength = 16;
QString aboutTitle()
{
    return QCoreApplication::translate("MainWindow", "Praxel — тренажёр для разбора кейсов");
}
QString aboutPurpose()
{
    return QCoreApplication::translate("MainWindow",
        "Учитель разбирает в нём кейсы — ситуации из школьной жизни: читает вопрос, пишет свой ответ и "
        "сравнивает его с ответом наставника.");
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , loginForm(nullptr)
    , sectionsForm(nullptr)
{
    // Before the scroll areas are made: a screen reader may ask about them from the start.
    AccessibleScrollArea::install();
    ui->setupUi(this);
    setWindowTitle(titlePrefix + getVersion());

    KVKit::instance()->init();
    qDebug() << "KVKit: v." << KVKit::instance()->getVersion();

    loginForm = new LoginForm(this);
    ui->stackedWidget->addWidget(loginForm);
    // It joins the tab widget at login: a tab page is laid out when added, which would cost the
    // login page a font and the layout of a page that cannot be seen yet.
    sectionsForm = new SectionsForm(this);
    sectionsForm->hide();
    ui->stackedWidget->setCurrentWidget(loginForm);
    connect(loginForm, &LoginForm::login, this, &MainWindow::onLogin);
    connect(sectionsForm, &SectionsForm::requestedOpen, this, &MainWindow::openSection);
    connect(sectionsForm->sharedSyncBar(), &SharedSyncBar::requestedWorkWithoutShared, this,
        &MainWindow::onWorkWithoutShared);
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::closeRequestedTab);
    addCloseShortcuts();
    connect(ui->aboutAction, &QAction::triggered, this, [this]() {
        showAboutBox(this, { aboutTitle(), aboutPurpose() });
    });

    // The settings are read only once the window is on screen.
    QTimer::singleShot(0, this, &MainWindow::loadSettings);
}

MainWindow::~MainWindow()
{
    delete ui;
}

// Ctrl+W asks as the tab's close button does, Ctrl+Q as the window's; the list of sections
// is never closed.
void MainWindow::addCloseShortcuts()
{
    auto* closeSection = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeSection, &QShortcut::activated, this, &MainWindow::closeCurrentTab);
    auto* closeWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(closeWindow, &QShortcut::activated, this, &QWidget::close);
}

void MainWindow::closeCurrentTab()
{
    if (ui->stackedWidget->currentWidget() == ui->mainPage)
        closeRequestedTab(ui->tabWidget->currentIndex());
}

void MainWindow::loadSettings()
{
    if (!readSettings())
        showWarning(this, noSettingsTitle(),
            QFileInfo::exists(settings().filePath) ? noSettingsText()
                                                   : noTrainingText().arg(QDir::toNativeSeparators(
                                                       QFileInfo(settings().filePath).absolutePath())));
    listSections();
    GroupRegistry::loadGroups();
    loginForm->applySettings();
}

// The sections folder may lie on the server of the shared one: it is listed on the share thread,
// queued before the groups' read, which waits for its own answer only for a bounded time; the
// list fills when the listing arrives.
void MainWindow::listSections()
{
    QString const path = settings().sectionsPath;
    // Resolved here: the working folder is the GUI thread's to change.
    QString const folder = path.isEmpty() ? path : QDir::current().absoluteFilePath(path);
    SharedQueue::post(this, [this, folder]() -> SharedQueue::Finish {
        QList<Section> const found = Section::findAll(folder);
        return [this, found]() { sectionsForm->setSections(found); };
    });
}

void MainWindow::onLogin()
{
    showMaximized();
    SolutionRegistry::setCurrentUser(loginForm->userName());
    // The shared folder is read behind; the window answers meanwhile and shows how far it got.
    sectionsForm->sharedSyncBar()->showLoading();
    QPointer<MainWindow> const window(this);
    SolutionRegistry::startLoading(
        [window](int done, int total) {
            if (window)
                window->sectionsForm->sharedSyncBar()->showProgress(done, total);
        },
        [window]() {
            if (window)
                QMetaObject::invokeMethod(window, &MainWindow::onSharedLoaded, Qt::QueuedConnection);
        });
    SolutionRegistry::setTransferStatusListener([window]() {
        if (window)
            window->sectionsForm->showTransferStatus(SolutionRegistry::transferStatus());
    });
    sectionsForm->showTransferStatus(SolutionRegistry::transferStatus());
    loadUserPreferences();
    sectionsForm->setUserName(loginForm->userName());
    sectionsForm->updateProgress();
    if (ui->tabWidget->indexOf(sectionsForm) < 0)
        addSectionsTab();
    ui->tabWidget->setCurrentWidget(sectionsForm);
    ui->stackedWidget->setCurrentWidget(ui->mainPage);
}

// The list of sections is the permanent first tab: it gets no close button.
void MainWindow::addSectionsTab()
{
    int const index = ui->tabWidget->addTab(sectionsForm, sectionsTabTitle());
    ui->tabWidget->tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
    ui->tabWidget->tabBar()->setTabButton(index, QTabBar::RightSide, nullptr);
}

// One tab per section id: a request for an open section shows its tab as it is, even when the
// request carries another copy of the section.
void MainWindow::onSharedLoaded()
{
    sectionsForm->sharedSyncBar()->hide();
    sectionsForm->updateProgress();
    openWaitingSection();
}

void MainWindow::openWaitingSection()
{
    if (!waitingSection.isValid() || !SolutionRegistry::isAgreed(waitingSection.id))
        return;
    Section const section = waitingSection;
    waitingSection = Section();
    sectionsForm->sharedSyncBar()->hideWaitingToOpen();
    openSection(section);
}

void MainWindow::onWorkWithoutShared()
{
    SolutionRegistry::workWithoutShared();
}

// What a section shows depends on the answers of both places: it opens once they agree.
void MainWindow::openSection(Section section)
{
    if (!SolutionRegistry::isAgreed(section.id)) {
        waitingSection = section;
        sectionsForm->sharedSyncBar()->showWaitingToOpen();
        // Its agreement goes before the other sections', so the wait is for this one alone.
        QPointer<MainWindow> const window(this);
        SolutionRegistry::agreeFirst(section, [window]() {
            if (window)
                QMetaObject::invokeMethod(window, &MainWindow::openWaitingSection, Qt::QueuedConnection);
        });
        return;
    }
    if (TrainingForm* const open = openTabs.value(section.id)) {
        ui->tabWidget->setCurrentWidget(open);
        return;
    }
    // In the tab widget from the start, so that its pages have their font before their documents.
    auto* form = new TrainingForm(ui->tabWidget);
    if (!form->setSection(section)) {
        delete form;
        showWarning(this, openErrorTitle(), openErrorText());
        return;
    }
    addSectionTab(form, section);
}

void MainWindow::addSectionTab(TrainingForm* form, Section const& section)
{
    // A tab bar takes "&" for the mark of a shortcut letter; doubled, it is shown as it is.
    QString const title = trim(section.name, tabTitleLength).replace(QLatin1Char('&'), QStringLiteral("&&"));
    int const index = ui->tabWidget->addTab(form, title);
    // The title is cut; a screen reader and the tooltip give the whole name.
    ui->tabWidget->setTabToolTip(index, section.name);
    ui->tabWidget->tabBar()->setAccessibleTabName(index, section.name);
    ui->tabWidget->setCurrentWidget(form);
    openTabs.insert(section.id, form);
    connect(form, &TrainingForm::savedSolution, this, &MainWindow::onSolutionSaved);
}

// Any saved answer may change the progress of any entry, so all of them are refreshed.
void MainWindow::onSolutionSaved(Solution)
{
    sectionsForm->updateProgress();
}

void MainWindow::closeRequestedTab(int index)
{
    if (index == ui->tabWidget->indexOf(sectionsForm))
        return;
    closeTab(ui->tabWidget->widget(index));
}

bool MainWindow::closeTab(QWidget* page)
{
    auto* form = qobject_cast<TrainingForm*>(page);
    if (form != nullptr && closingTabs.contains(form))
        return true;
    if (form == nullptr || !form->prepareToClose())
        return false;
    if (!form->isSendingAnswers()) {
        destroyTab(form);
        return true;
    }
    closingTabs.insert(form);
    form->showClosingNote();
    connect(form, &TrainingForm::answersSent, this, &MainWindow::onFormAnswersSent);
    return true;
}

void MainWindow::destroyTab(TrainingForm* form)
{
    openTabs.remove(form->sectionId());
    bool const heldFocus = form->isAncestorOf(QApplication::focusWidget());
    delete form;
    // A deleted widget passes its focus on to none: the keys would reach no control at all.
    if (heldFocus)
        ui->tabWidget->tabBar()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::onFormAnswersSent()
{
    auto* form = qobject_cast<TrainingForm*>(sender());
    if (form == nullptr || !closingTabs.remove(form))
        return;
    // Sent from inside the form: it goes once that call has returned.
    openTabs.remove(form->sectionId());
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(form));
    form->deleteLater();
    if (windowClosing && closingTabs.isEmpty())
        close();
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
    // The window goes once the last answers have been sent, or have run past their time.
    windowClosing = !closingTabs.isEmpty();
    if (windowClosing) {
        event->ignore();
        return;
    }
    event->accept();
}
