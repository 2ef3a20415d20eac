#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "kvkit.h"
#include "settings.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {
QString const titlePrefix = QStringLiteral("Korvel. Praxel v.");
QString const noSettingsTitle = QStringLiteral("Отсутствует файл с настройками");
QString const noSettingsText = QStringLiteral(
    "Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. "
    "Приложение может работать некорректно.");
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(titlePrefix + getVersion());

    KVKit::instance()->init();
    qDebug() << "KVKit: v." << KVKit::instance()->getVersion();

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
}
