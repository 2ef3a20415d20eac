#include "mainwindow.h"
#include "settings.h"

#include "messagecapture.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString const noSettingsTitle = QStringLiteral("Отсутствует файл с настройками");
QString const noSettingsText
    = QStringLiteral("Не удалось прочесть файл с настройками. Возможно, приложение установлено не полностью. "
                     "Приложение может работать некорректно.");

QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleCarriesClientVersion();
    void buildsTheFrameAndLogsOneVersionLine();
    void warnsOnceAfterShownWhenSettingsUnreadable_data();
    void warnsOnceAfterShownWhenSettingsUnreadable();
    void readsGoodSettingsSilently();

private:
    QTemporaryDir* m_workDir = nullptr;
    QString m_previousDir;
};

void TestMainWindow::init()
{
    m_workDir = new QTemporaryDir;
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_workDir->path());
}

void TestMainWindow::cleanup()
{
    QDir::setCurrent(m_previousDir);
    delete m_workDir;
    m_workDir = nullptr;
}

void TestMainWindow::titleCarriesClientVersion()
{
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvel. Praxel v.1.0.0"));
    QVERIFY(!window.windowIcon().isNull());
    window.show();
    QTRY_COMPARE(answerer.pending(), 0);
}

void TestMainWindow::buildsTheFrameAndLogsOneVersionLine()
{
    MessageCapture capture;
    MainWindow window;
    QCOMPARE(capture.debugLines(), QStringList { QStringLiteral("KVKit: v. \"1.0.0\"") });

    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QVERIFY(stack && tabs);
    QVERIFY(tabs->tabsClosable());
    QCOMPARE(tabs->font().pointSize(), 10);
    QCOMPARE(window.font().pointSize(), 14);
    QCOMPARE(window.font().family(), QStringLiteral("Segoe UI"));
}

void TestMainWindow::warnsOnceAfterShownWhenSettingsUnreadable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::newRow("no settings file") << QByteArray() << false;
    QTest::newRow("empty settings file") << QByteArray() << true;
    QTest::newRow("malformed settings file") << QByteArray("{\"sectionsPath\": ") << true;
    QTest::newRow("array at the top") << QByteArray("[]") << true;
}

void TestMainWindow::warnsOnceAfterShownWhenSettingsUnreadable()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    if (present) {
        QFile file(QStringLiteral("Settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QTest::qWait(50);
    QCOMPARE(answerer.boxes().size(), 1);

    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, noSettingsTitle);
    QCOMPARE(box.text, noSettingsText);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QCOMPARE(QFile::exists(QStringLiteral("Settings.json")), present);
    QCOMPARE(fileBytes(QStringLiteral("Settings.json")), content);
    // A file that is there but unreadable is the organiser's and must not be replaced.
    QCOMPARE(maySaveSettings(), !present);
}

void TestMainWindow::readsGoodSettingsSilently()
{
    QByteArray const content = R"({"sectionsPath": "sections", "loginType": "Login"})";
    {
        QFile file(QStringLiteral("Settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    settings().sectionsPath.clear();
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    QTRY_COMPARE(settings().sectionsPath, QStringLiteral("sections"));
    QCOMPARE(settings().loginType, Login);
    QTest::qWait(50);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(&settings(), &settings());
    QVERIFY(maySaveSettings());
    QCOMPARE(fileBytes(QStringLiteral("Settings.json")), content);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
