// Start-up to the painted login page, and its floor: a window of the same size showing what the
// login page shows, in the default font. Each run is one whole process, counted by callgrind.
//   praxel-bench-startup prepare FOLDER   the working folder: settings and 20 sections
//   praxel-bench-startup client           the client, from the working folder
//   praxel-bench-startup floor
#include "benchdata.h"
#include "startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

// Posted twice so that it runs after the window's own zero-delay start-up step.
void paintAndQuitLater()
{
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    window->repaint();
            QApplication::quit();
        });
    });
}

int prepare(QString const& folder)
{
    QDir().mkpath(folder);
    QString const sections = QDir(folder).absoluteFilePath(QStringLiteral("sections"));
    for (int i = 1; i <= 20; ++i)
        if (BenchData::makeSection(
                QDir(sections).absoluteFilePath(QString::number(i)), QStringLiteral("Раздел %1").arg(i), 3)
                .isEmpty())
            return 1;
    return BenchData::writeSettings(folder, sections, QString()) ? 0 : 1;
}

int floorWindow(QApplication& application)
{
    QWidget window;
    window.resize(500, 400);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Вход в систему")));
    layout->addWidget(new QLabel(QStringLiteral("Группа")));
    auto* groups = new QComboBox;
    groups->addItem(QStringLiteral("Все"));
    layout->addWidget(groups);
    layout->addWidget(new QLabel(QStringLiteral("Логин")));
    auto* names = new QComboBox;
    names->setEditable(true);
    layout->addWidget(names);
    layout->addWidget(new QPushButton(QStringLiteral("Войти")));
    window.show();
    paintAndQuitLater();
    return application.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList const args = QApplication::arguments();
    QString const mode = args.value(1);
    if (mode == QLatin1String("prepare"))
        return prepare(args.value(2));
    if (mode == QLatin1String("floor"))
        return floorWindow(application);
    if (mode == QLatin1String("client")) {
        paintAndQuitLater();
        return runClient(application);
    }
    std::fprintf(stderr, "usage: praxel-bench-startup prepare FOLDER | client | floor\n");
    return 2;
}
