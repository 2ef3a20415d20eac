/*
 * Checks two jobs: creating a folder after asking the user, and showing a path in the desktop's
 * file manager. The dialog tests queue their replies in a ModalAnswerer before calling
 * createDirDialog, which does not return until its boxes are answered. Others compare command
 * lines, URIs and target folders with expected strings. Outside Windows the last tests call
 * showInExplorer against a fake service on a private bus and a fake xdg-open found through PATH.
 * That bus is set up in initTestCase, before the process first uses its session bus, and each test
 * or data row works in a fresh m_root.
 */
#include "desktophelpers.h"

#include "modalanswerer.h"

#include "workingfolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <memory>
#endif

// Both enums are column types in the test data and have to fit into a QVariant.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(ExplorerView)

namespace {

// The titles are compared letter by letter, so a change of wording in the dialogs has to be
// repeated here.
QString const questionTitle = QStringLiteral("Отсутствует папка");
QString const warningTitle = QStringLiteral("Ошибка при создании");

// The absolute `path` as the path of a file URI, which always begins with a slash: on Windows
// one goes before the drive letter ("file:///C:/...").
QString uriPath(QString const& path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// Returns false if the parent folder does not exist, since opening a file for writing creates no
// folders.
bool makeFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Lays out `item` under `root`: a trailing "/" makes a folder, "missing" in the name makes
// nothing, anything else a file.
bool layOut(QString const& root, QString const& item)
{
    QString const path = root + QLatin1Char('/') + item;
    // Comes first, so a name with "missing" counts as laid out successfully while nothing appears
    // on disk.
    if (item.contains(QLatin1String("missing")))
        return true;
    if (item.endsWith(QLatin1Char('/')))
        return QDir().mkpath(path);
    // A file in a subfolder needs that folder laid out by an earlier call.
    return makeFile(path);
}

} // namespace

#ifndef Q_OS_WIN
namespace {

QString const fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Absent is handled by FakeFileManagerService, which then registers nothing. Refuses and
// NeverAnswers are acted on in FakeFileManager::receive, and Accepts needs no code because a slot
// that simply returns sends an empty reply.
enum class ServiceMode { Absent, Accepts, Refuses, NeverAnswers };

// One call as it came over the bus, kept so that the test can compare it after showInExplorer has
// returned.
struct ReceivedCall {
    QString method;
    QStringList uris;
    QString startupId;
};

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed above it
// and opened again further down.
Q_DECLARE_METATYPE(ServiceMode)

// Stands in for the desktop's file manager on a private bus. It lives in its own thread because
// the code under test blocks the main thread while it waits for the answer.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(ServiceMode mode)
        : m_mode(mode)
    {
    }

    // Called from the main thread while the manager lives in another, so it hands out a copy made
    // under the lock, not a reference to the list.
    QList<ReceivedCall> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    // Qt derives the D-Bus method from the slot: its name and parameter types are what a caller
    // sees. Renaming it or changing a parameter would make calls to the service fail.
    void ShowItems(QStringList const& uris, QString const& startupId)
    {
        receive(QStringLiteral("ShowItems"), uris, startupId);
    }
    void ShowFolders(QStringList const& uris, QString const& startupId)
    {
        receive(QStringLiteral("ShowFolders"), uris, startupId);
    }

private:
    // Private and no slot, so it is not exported on the bus with the two methods above.
    void receive(QString const& method, QStringList const& uris, QString const& startupId)
    {
        {
            QMutexLocker lock(&m_mutex);
            // The call is recorded before any reply goes out, so a caller that has its answer will
            // find the call in the list.
            m_calls.append({ method, uris, startupId });
        }
        // The error takes the place of the usual reply. A delayed reply suppresses it, and since
        // none is sent later, the caller waits until its own timeout ends.
        if (m_mode == ServiceMode::Refuses)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
        else if (m_mode == ServiceMode::NeverAnswers)
            setDelayedReply(true);
    }

    // Fixed at construction, so receive can read it without taking the lock.
    ServiceMode const m_mode;
    // Mutable because calls() is const and still has to lock it.
    mutable QMutex m_mutex;
    QList<ReceivedCall> m_calls;
};

namespace {

// Owns the service name on the private bus for as long as it lives.
class FakeFileManagerService {
public:
    FakeFileManagerService(QDBusConnection connection, ServiceMode mode)
        : m_connection(connection)
        , m_manager(new FakeFileManager(mode))
    {
        // Calls to a registered object are handled in the thread it lives in. Left in the main
        // thread, the manager could not answer while that thread waits. The object has no parent,
        // which moveToThread requires.
        m_manager->moveToThread(&m_thread);
        // The manager is deleted in its own thread as that thread finishes, so no delete appears
        // in the destructor.
        QObject::connect(&m_thread, &QThread::finished, m_manager, &QObject::deleteLater);
        m_thread.start();
        // The thread runs in this mode too, so calls() and the destructor work the same way;
        // isRegistered() stays false.
        if (mode == ServiceMode::Absent)
            return;
        // The object goes on the bus before the name, so whoever finds the name finds the object
        // behind it too. If the first step fails, the name is not claimed.
        m_registered = m_connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), m_manager,
                           QDBusConnection::ExportAllSlots)
            && m_connection.registerService(fileManagerService);
    }
    // Takes the name off the bus first, so no new calls are sent to it, then the object, then ends
    // the thread. Without the wait, m_thread could be destroyed while still running.
    ~FakeFileManagerService()
    {
        m_connection.unregisterService(fileManagerService);
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        m_thread.quit();
        m_thread.wait();
    }
    FakeFileManagerService(FakeFileManagerService const&) = delete;
    FakeFileManagerService& operator=(FakeFileManagerService const&) = delete;

    bool isRegistered() const { return m_registered; }
    // Valid until the destructor stops the thread, which also deletes the manager.
    QList<ReceivedCall> calls() const { return m_manager->calls(); }

private:
    QDBusConnection m_connection;
    QThread m_thread;
    // Not owned through this pointer: the connection to QThread::finished deletes it.
    FakeFileManager* m_manager;
    bool m_registered = false;
};

// Puts only `folder` on PATH while it lives.
class PathOverride {
public:
    explicit PathOverride(QString const& folder)
        : m_previous(qgetenv("PATH"))
    {
        // Replaces the whole PATH instead of adding to it, so an xdg-open installed on the machine
        // cannot be found and started.
        qputenv("PATH", QFile::encodeName(folder));
    }
    // Runs even when a failed check leaves the test early, so later tests get the previous PATH
    // back.
    ~PathOverride() { qputenv("PATH", m_previous); }
    PathOverride(PathOverride const&) = delete;
    PathOverride& operator=(PathOverride const&) = delete;

private:
    QByteArray const m_previous;
};

// A bus configuration without service folders, so that no real file manager is ever activated.
QByteArray const busConfig = R"(
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The fake has a connection of its own, apart from the session bus connection, so it and the code
// under test meet as two separate clients. The name is also how the tests look the connection up
// again.
QString const fakeConnectionName = QStringLiteral("fake-file-manager");

} // namespace
#endif

// initTestCase and cleanupTestCase frame the whole run, init and cleanup each test and each of its
// data rows. The private bus is therefore shared by all rows, while the files are not.
class TestDesktopHelpers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void questionNamesTheFolder();
    void escapeAtTheQuestionCreatesNothing();
    void createsOnlyOnConsent_data();
    void createsOnlyOnConsent();
    void failedCreationWarnsWithTheName();
    void boxesBelongToTheParent();
    void relativeFolderIsCreatedInTheWorkingFolder();

    void explorerCommandLineSelectsFilesAndOpensFolders_data();
    void explorerCommandLineSelectsFilesAndOpensFolders();
    void explorerCommandLineQuotesThePath_data();
    void explorerCommandLineQuotesThePath();
    void fileManagerRequestCarriesEncodedUri_data();
    void fileManagerRequestCarriesEncodedUri();
    void xdgOpenTargetIsTheFolderToOpen_data();
    void xdgOpenTargetIsTheFolderToOpen();
    void relativePathsResolveAgainstWorkingFolder();
#ifdef Q_OS_WIN
    void nativeAndQtPathsGiveOneCommandLine();
#endif

#ifndef Q_OS_WIN
    void showInExplorerAsksServiceThenFallsBack_data();
    void showInExplorerAsksServiceThenFallsBack();
    void showInExplorerFailsWhenNothingStarts();
    void showInExplorerTellsWhetherXdgOpenSucceeded_data();
    void showInExplorerTellsWhetherXdgOpenSucceeded();
#endif

private:
    // Joins the text without tidying it, so a trailing slash or "answers/../report.zip" reaches
    // the function under test exactly as the row spells it.
    QString rootPath(QString const& item) const
    {
        return m_root->path() + QLatin1Char('/') + item;
    }

    // A pointer, so that the folder can be replaced for each test; it is null between cleanup and
    // the next init.
    std::unique_ptr<QTemporaryDir> m_root;
#ifndef Q_OS_WIN
    void startPrivateBus();
    QString writeFakeXdgOpen(QByteArray const& ending = QByteArray());
    QStringList xdgOpenArguments() const;

    // Holds the configuration file of the bus, apart from m_root, which is replaced for each test.
    QTemporaryDir m_busDir;
    QProcess m_bus;
    // Empty while the private bus is usable. Otherwise it holds the reason, and the tests that
    // need the bus skip with it.
    QString m_busProblem;
#endif
};

void TestDesktopHelpers::initTestCase()
{
#ifndef Q_OS_WIN
    startPrivateBus();
#endif
}

void TestDesktopHelpers::cleanupTestCase()
{
#ifndef Q_OS_WIN
    // The fake's connection is dropped before the daemon it talks to is stopped.
    QDBusConnection::disconnectFromBus(fakeConnectionName);
    // If the daemon never started there is nothing to end. Otherwise it is asked to stop and given
    // up to five seconds.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
#endif
}

void TestDesktopHelpers::init()
{
    m_root = std::make_unique<QTemporaryDir>();
}

void TestDesktopHelpers::cleanup()
{
    // Deletes the folder with everything the test put into it.
    m_root.reset();
}

// The question is built from the display name in the third argument, quotes included, and not from
// the path in the second.
void TestDesktopHelpers::questionNamesTheFolder()
{
    ModalAnswerer answerer;
    // The reply must be queued before the call, since the call does not come back until the box is
    // closed.
    answerer.answerAfterReturn(QMessageBox::No);
    QVERIFY(!createDirDialog(nullptr, rootPath(QStringLiteral("Ответы")), QStringLiteral("«Ответы»")));

    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.title, questionTitle);
    QCOMPARE(box.text, QStringLiteral("Папка «Ответы» не существует. Создать?"));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // These three checks say that no button is the default, either as set or as shown, so that
    // pressing Return cannot agree by accident.
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(box.shownAutoDefault, QMessageBox::StandardButtons());
    // With no default button the focus still has to be somewhere, and it must be on the harmless
    // No.
    QCOMPARE(box.focused, QMessageBox::No);
    // The box has to survive the Return key and be closed by the click on No.
    QVERIFY(box.openAfterKeys);
}

void TestDesktopHelpers::escapeAtTheQuestionCreatesNothing()
{
    ModalAnswerer answerer;
    answerer.answerWithEscape();
    QVERIFY(!createDirDialog(nullptr, rootPath(QStringLiteral("Ответы")), QStringLiteral("Ответы")));

    QCOMPARE(answerer.boxes().size(), 1);
    // Unlike Return, Escape does close the box, and the result must be the same as for No.
    QVERIFY(!answerer.boxes().first().openAfterKeys);
    QVERIFY(QDir(m_root->path()).isEmpty());
}

void TestDesktopHelpers::createsOnlyOnConsent_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("folderAfterwards");
    // One box means the question alone; two mean the question and then the warning about the
    // failure.
    QTest::addColumn<int>("boxesShown");

    QTest::newRow("answered No creates nothing")
        << QString() << QStringLiteral("a/b") << QMessageBox::No << false << false << 1;
    // Cancel is not among the buttons of the question, which are Yes and No, so it is neither
    // consent nor a plain No.
    QTest::newRow("question closed without an answer creates nothing")
        << QString() << QStringLiteral("a/b") << QMessageBox::Cancel << false << false << 1;
    QTest::newRow("answered Yes creates the folder with its parents")
        << QString() << QStringLiteral("a/b") << QMessageBox::Yes << true << true << 1;
    QTest::newRow("answered Yes for a folder that exists succeeds quietly")
        << QStringLiteral("a/b/") << QStringLiteral("a/b") << QMessageBox::Yes << true << true << 1;
    // Here "a" is a file, so "a/b" cannot be created beneath it whatever rights the user has.
    QTest::newRow("answered Yes under a file where a folder should be fails with a warning")
        << QStringLiteral("a") << QStringLiteral("a/b") << QMessageBox::Yes << false << false << 2;
}

void TestDesktopHelpers::createsOnlyOnConsent()
{
    QFETCH(QString, existing);
    QFETCH(QString, target);
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(bool, result);
    QFETCH(bool, folderAfterwards);
    QFETCH(int, boxesShown);
    if (!existing.isEmpty())
        QVERIFY(layOut(m_root->path(), existing));

    ModalAnswerer answerer;
    answerer.answer(reply);
    // Queued for the warning that may follow. In the rows with one box it is left over.
    answerer.answer(QMessageBox::Ok);
    QCOMPARE(createDirDialog(nullptr, rootPath(target), target), result);
    QCOMPARE(answerer.boxes().size(), boxesShown);
    // Looks at the disk and not at the returned value, so claiming success without a folder would
    // fail.
    QCOMPARE(QFileInfo(rootPath(target)).isDir(), folderAfterwards);
    // Goes further than the check above: not even the parent folder "a" may be left behind.
    if (existing.isEmpty() && !result)
        QVERIFY(QDir(m_root->path()).isEmpty());
}

void TestDesktopHelpers::failedCreationWarnsWithTheName()
{
    // A file in the place of a parent folder makes the creation fail on any system without
    // touching access rights.
    QVERIFY(makeFile(rootPath(QStringLiteral("archive.zip"))));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    answerer.answerAfterReturn(QMessageBox::Ok);
    QVERIFY(
        !createDirDialog(nullptr, rootPath(QStringLiteral("archive.zip/Архивы")), QStringLiteral("Архивы")));

    QCOMPARE(answerer.boxes().size(), 2);
    // The box at index 0 is the question, the one at index 1 the warning.
    AnsweredBox const box = answerer.boxes().at(1);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, warningTitle);
    QCOMPARE(
        box.text, QStringLiteral("Не удалось создать папку Архивы. Проверьте правильность написания пути."));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(box.shownAutoDefault, QMessageBox::StandardButtons());
    // The warning also has no default button, so it stays open after Return until Ok is clicked
    // and cannot be dismissed unread by a stray key.
    QVERIFY(box.openAfterKeys);
}

void TestDesktopHelpers::boxesBelongToTheParent()
{
    // The file blocks the creation, so a single call brings up both boxes and the parent of each
    // can be checked.
    QVERIFY(makeFile(rootPath(QStringLiteral("blocker"))));
    QWidget parent;
    // QPointer turns null if a widget is destroyed, so the comparison below cannot read a dangling
    // pointer.
    QList<QPointer<QWidget>> parents;
    // Builds a handler for one button. The button is captured by value because the handler runs
    // after press has returned; the list is captured by reference and outlives both handlers.
    auto press = [&parents](QMessageBox::StandardButton button) {
        return [&parents, button](QWidget* modal) {
            // The parent is noted while the box is open, as the box may be gone once
            // createDirDialog returns.
            parents.append(modal->parentWidget());
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(button)->click();
        };
    };
    ModalAnswerer answerer;
    answerer.handleDialog(press(QMessageBox::Yes));
    answerer.handleDialog(press(QMessageBox::Ok));
    QVERIFY(!createDirDialog(&parent, rootPath(QStringLiteral("blocker/sub")), QStringLiteral("sub")));
    QCOMPARE(parents.size(), 2);
    QCOMPARE(parents.at(0).data(), &parent);
    QCOMPARE(parents.at(1).data(), &parent);
}

void TestDesktopHelpers::relativeFolderIsCreatedInTheWorkingFolder()
{
    // A relative path is resolved against the working folder of the process, so with that set to
    // the root "localData/архив" must appear below it. Neither part exists beforehand, so both
    // have to be created.
    CurrentFolder const entered(m_root->path());
    QVERIFY(entered.isEntered());
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    bool const created = createDirDialog(nullptr, QStringLiteral("localData/архив"), QStringLiteral("архив"));
    QVERIFY(created);
    QVERIFY(QFileInfo(rootPath(QStringLiteral("localData/архив"))).isDir());
}

// The first column is what is put on disk, the second the path that is asked for. The %1 in the
// third stands for the root written with backslashes.
void TestDesktopHelpers::explorerCommandLineSelectsFilesAndOpensFolders_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("commandLine");

    QTest::newRow("existing file is selected in its folder") << QStringLiteral(
        "report.zip") << QStringLiteral("report.zip") << QStringLiteral("/select,\"%1\\report.zip\"");
    QTest::newRow("existing folder opens as itself")
        << QStringLiteral("answers/") << QStringLiteral("answers") << QStringLiteral("\"%1\\answers\"");
    // With nothing on disk to show that it is a folder, the path is selected like a file.
    QTest::newRow("missing path is treated as a file") << QStringLiteral(
        "missing.zip") << QStringLiteral("missing.zip") << QStringLiteral("/select,\"%1\\missing.zip\"");
    QTest::newRow("file in a folder with spaces stays one quoted path")
        << QStringLiteral("Мои ответы/итог 1.zip") << QStringLiteral("Мои ответы/итог 1.zip")
        << QStringLiteral("/select,\"%1\\Мои ответы\\итог 1.zip\"");
    // The folder "answers" is not created, so the dots have to be resolved in the text of the path
    // and not by walking the disk.
    QTest::newRow("dot-dot components are resolved")
        << QStringLiteral("report.zip") << QStringLiteral("answers/../report.zip")
        << QStringLiteral("/select,\"%1\\report.zip\"");
    // The slash must be gone from the result: a backslash just before the closing quote would read
    // as escaping it.
    QTest::newRow("folder with a trailing slash opens as itself")
        << QStringLiteral("answers/") << QStringLiteral("answers/") << QStringLiteral("\"%1\\answers\"");
}

void TestDesktopHelpers::explorerCommandLineSelectsFilesAndOpensFolders()
{
    QFETCH(QString, item);
    QFETCH(QString, path);
    QFETCH(QString, commandLine);
    // For "Мои ответы/итог 1.zip" section() returns "Мои ответы"; with a slash appended, layOut
    // creates that folder first, and the next line can put the file into it.
    if (item.contains(QLatin1Char('/')) && !item.endsWith(QLatin1Char('/')))
        QVERIFY(layOut(m_root->path(), item.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/')));
    QVERIFY(layOut(m_root->path(), item));

    // Works on a copy, since replace changes the string itself. The rows already use backslashes,
    // so only the root has to be converted, and the expectation holds on Unix too.
    QString const nativeRoot = QString(m_root->path()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    QCOMPARE(explorerCommandLine(rootPath(path)), commandLine.arg(nativeRoot));
}

// These paths need not exist, so the view is given outright instead of being found out from the
// disk. That lets drive letters and network shares be tested on any system.
void TestDesktopHelpers::explorerCommandLineQuotesThePath_data()
{
    QTest::addColumn<QString>("nativePath");
    QTest::addColumn<ExplorerView>("view");
    QTest::addColumn<QString>("commandLine");

    QTest::newRow("a file is selected after the comma, quoted")
        << QStringLiteral(R"(C:\Users\Иван\итог.zip)") << ExplorerView::SelectItem
        << QStringLiteral(R"(/select,"C:\Users\Иван\итог.zip")");
    QTest::newRow("a folder is opened, quoted")
        << QStringLiteral(R"(C:\Users\Иван\Ответы)") << ExplorerView::OpenFolder
        << QStringLiteral(R"("C:\Users\Иван\Ответы")");
    QTest::newRow("spaces stay inside the quotes")
        << QStringLiteral(R"(D:\Мои ответы\итог 1.zip)") << ExplorerView::SelectItem
        << QStringLiteral(R"(/select,"D:\Мои ответы\итог 1.zip")");
    QTest::newRow("a comma in a name is no separator inside the quotes")
        << QStringLiteral(R"(D:\Ответы\Иванов, Иван\итог,1.zip)") << ExplorerView::SelectItem
        << QStringLiteral(R"(/select,"D:\Ответы\Иванов, Иван\итог,1.zip")");
    // Backslashes are special only directly before a quote, so the two at the start are not
    // doubled.
    QTest::newRow("a file on a network share keeps its two leading backslashes")
        << QStringLiteral(R"(\\server\share\Ответы\итог 1.zip)") << ExplorerView::SelectItem
        << QStringLiteral(R"(/select,"\\server\share\Ответы\итог 1.zip")");
    QTest::newRow("a folder on a network share is opened")
        << QStringLiteral(R"(\\server\share\Ответы)") << ExplorerView::OpenFolder
        << QStringLiteral(R"("\\server\share\Ответы")");
    QTest::newRow("a drive root's backslash is doubled before the closing quote")
        << QStringLiteral(R"(C:\)") << ExplorerView::OpenFolder << QStringLiteral(R"("C:\\")");
    QTest::newRow("a share's root has its backslash doubled too") << QStringLiteral(
        R"(\\server\share\)") << ExplorerView::OpenFolder << QStringLiteral(R"("\\server\share\\")");
}

void TestDesktopHelpers::explorerCommandLineQuotesThePath()
{
    QFETCH(QString, nativePath);
    QFETCH(ExplorerView, view);
    QFETCH(QString, commandLine);
    QCOMPARE(explorerCommandLineFor(nativePath, view), commandLine);
}

// The item is laid out under the root and the path is what is asked for; the %1 in the URI becomes
// the root's path.
void TestDesktopHelpers::fileManagerRequestCarriesEncodedUri_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("uri");

    QTest::newRow("existing file is shown selected")
        << QStringLiteral("report.zip") << QStringLiteral("report.zip") << QStringLiteral("ShowItems")
        << QStringLiteral("file://%1/report.zip");
    QTest::newRow("existing folder is opened")
        << QStringLiteral("answers/") << QStringLiteral("answers") << QStringLiteral("ShowFolders")
        << QStringLiteral("file://%1/answers");
    QTest::newRow("missing path is asked for as an item")
        << QStringLiteral("missing.zip") << QStringLiteral("missing.zip") << QStringLiteral("ShowItems")
        << QStringLiteral("file://%1/missing.zip");
    // Each UTF-8 byte is written as a percent sign and two hex digits: "А" is the bytes D0 90 and
    // becomes %D0%90, the space becomes %20. So the end "%201.zip" is a space followed by "1.zip".
    QTest::newRow("Cyrillic name with a space is percent-encoded")
        << QStringLiteral("Архив 1.zip") << QStringLiteral("Архив 1.zip") << QStringLiteral("ShowItems")
        << QStringLiteral("file://%1/%D0%90%D1%80%D1%85%D0%B8%D0%B2%201.zip");
    // The percent sign becomes %25 and the hash %23, so "#2" turns into "%232". Left alone, the
    // hash would start a fragment and cut the file name short.
    QTest::newRow("percent and hash in a name are escaped")
        << QStringLiteral("50% #2.zip") << QStringLiteral("50% #2.zip") << QStringLiteral("ShowItems")
        << QStringLiteral("file://%1/50%25%20%232.zip");
    QTest::newRow("dot-dot components are resolved")
        << QStringLiteral("report.zip") << QStringLiteral("answers/../report.zip")
        << QStringLiteral("ShowItems") << QStringLiteral("file://%1/report.zip");
}

void TestDesktopHelpers::fileManagerRequestCarriesEncodedUri()
{
    QFETCH(QString, item);
    QFETCH(QString, path);
    QFETCH(QString, method);
    QFETCH(QString, uri);
    QVERIFY(layOut(m_root->path(), item));

    FileManagerRequest const request = fileManagerRequest(rootPath(path));
    QCOMPARE(request.method, method);
    // arg() fills in the lowest-numbered marker, here %1, and leaves sequences such as %90 or %20
    // in the encoded name alone. A second arg() call would damage them. The root's path goes in
    // unencoded, so it must not contain characters that a URI escapes.
    QCOMPARE(request.uris, QStringList { uri.arg(uriPath(m_root->path())) });
}

// The target is what follows the root's path; an empty one means the root itself, the folder that
// holds the file.
void TestDesktopHelpers::xdgOpenTargetIsTheFolderToOpen_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");

    QTest::newRow("file opens its containing folder")
        << QStringLiteral("report.zip") << QStringLiteral("report.zip") << QString();
    QTest::newRow("missing file opens the folder it would be in")
        << QStringLiteral("missing.zip") << QStringLiteral("missing.zip") << QString();
    QTest::newRow("folder opens as itself")
        << QStringLiteral("Мои ответы/") << QStringLiteral("Мои ответы") << QStringLiteral("/Мои ответы");
    QTest::newRow("folder with a trailing slash opens as itself")
        << QStringLiteral("answers/") << QStringLiteral("answers/") << QStringLiteral("/answers");
}

void TestDesktopHelpers::xdgOpenTargetIsTheFolderToOpen()
{
    QFETCH(QString, item);
    QFETCH(QString, path);
    QFETCH(QString, target);
    QVERIFY(layOut(m_root->path(), item));
    // The expected target is a plain path with its space intact, not a URI.
    QCOMPARE(xdgOpenTarget(rootPath(path)), m_root->path() + target);
}

// Asks all three functions for the same relative path. The file "report.zip" is not created, so
// they treat it as an item: the first and last name it, while xdgOpenTarget gives the folder
// around it.
void TestDesktopHelpers::relativePathsResolveAgainstWorkingFolder()
{
    QVERIFY(layOut(m_root->path(), QStringLiteral("answers/")));
    CurrentFolder const entered(m_root->path());
    QVERIFY(entered.isEntered());
    // All three results are taken while the root is the working folder; elsewhere the same text
    // would mean another path.
    FileManagerRequest const request = fileManagerRequest(QStringLiteral("answers/report.zip"));
    QString const target = xdgOpenTarget(QStringLiteral("answers/report.zip"));
    QString const commandLine = explorerCommandLine(QStringLiteral("answers/report.zip"));

    QCOMPARE(request.uris,
        QStringList {
            QStringLiteral("file://") + uriPath(m_root->path()) + QStringLiteral("/answers/report.zip") });
    QCOMPARE(target, rootPath(QStringLiteral("answers")));
    QCOMPARE(commandLine,
        QStringLiteral("/select,\"")
            + rootPath(QStringLiteral("answers/report.zip")).replace(QLatin1Char('/'), QLatin1Char('\\'))
            + QLatin1Char('"'));
}

#ifdef Q_OS_WIN
// Compares the spelling with backslashes against the one with forward slashes, which
// toNativeSeparators changes only on Windows. The comma and the spaces in the name must survive
// both.
void TestDesktopHelpers::nativeAndQtPathsGiveOneCommandLine()
{
    QVERIFY(layOut(m_root->path(), QStringLiteral("Мои ответы/")));
    // Needs the folder from the line above, as layOut creates no parents for a file.
    QVERIFY(layOut(m_root->path(), QStringLiteral("Мои ответы/итог, 1.zip")));
    QString const file = rootPath(QStringLiteral("Мои ответы/итог, 1.zip"));
    QString const folder = rootPath(QStringLiteral("Мои ответы"));

    QCOMPARE(explorerCommandLine(QDir::toNativeSeparators(file)), explorerCommandLine(file));
    QCOMPARE(explorerCommandLine(QDir::toNativeSeparators(folder)), explorerCommandLine(folder));
    // Equal results could both be wrong, so the folder's command line is also compared with one
    // built here.
    QCOMPARE(explorerCommandLine(folder),
        QLatin1Char('"') + QDir::toNativeSeparators(QDir::cleanPath(folder)) + QLatin1Char('"'));
}
#endif

#ifndef Q_OS_WIN
// A problem is recorded in m_busProblem instead of failing the run, so the tests that need no bus
// still run on a machine without dbus-daemon.
void TestDesktopHelpers::startPrivateBus()
{
    QString const config = m_busDir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(busConfig) != busConfig.size()) {
        m_busProblem = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // Flushes the configuration to disk before the daemon reads it.
    file.close();
    // Without forking, the daemon stays the child process that cleanupTestCase can terminate. It
    // prints its address on standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--nofork"), QStringLiteral("--print-address"),
            QStringLiteral("--config-file=") + config });
    // The printed address is also the sign that the bus is listening, so both waits must succeed
    // before anyone connects.
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) {
        m_busProblem = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // The line ends in a newline, which must not become part of the address.
    QByteArray const address = m_bus.readLine().trimmed();
    // Must happen before anything in the process opens the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection fake = QDBusConnection::connectToBus(QString::fromUtf8(address), fakeConnectionName);
    // Qt opens the session bus once and hands out the same connection afterwards, so this first
    // use ties the process to the address set above.
    QDBusConnection session = QDBusConnection::sessionBus();
    // Asks the private bus whether it knows the unique name of the session connection. If it does
    // not, the two are on different buses and showInExplorer would never reach the fake.
    if (!fake.isConnected() || !session.isConnected()
        || !fake.interface()->isServiceRegistered(session.baseService()).value())
        m_busProblem = QStringLiteral("the session bus was opened before the private bus was set up");
}

// An "xdg-open" that writes its arguments, one a line, into "xdg-open.args" beside it, then runs
// `ending`.
QString TestDesktopHelpers::writeFakeXdgOpen(QByteArray const& ending)
{
    // Returns the folder to put on PATH, or an empty string if the script could not be written,
    // which callers check.
    QString const folder = rootPath(QStringLiteral("bin"));
    QString const script = folder + QStringLiteral("/xdg-open");
    QString const record = folder + QStringLiteral("/xdg-open.args");
    // The script sets its own PATH because it inherits one holding just the fake's folder, where
    // mv would not be found. The record is written under another name and then renamed, so a test
    // that polls for it sees either nothing or the complete list. The path stands in single quotes
    // and so must not contain one.
    QByteArray const body = "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '"
        + QFile::encodeName(record) + ".part'\nmv '" + QFile::encodeName(record) + ".part' '"
        + QFile::encodeName(record) + "'\n" + ending;
    QFile file(script);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        return QString();
    // Without the execute right the script could not be started. The file is closed, and its
    // content flushed, when the method returns.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// Gives an empty list while no record exists, so one call serves both to wait for xdg-open and to
// show that it did not run.
QStringList TestDesktopHelpers::xdgOpenArguments() const
{
    QFile file(rootPath(QStringLiteral("bin/xdg-open.args")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The record ends with a newline; skipping empty parts drops the empty piece after it.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An empty method means that no call may reach the service. fallsBack says whether xdg-open has to
// run after that, which a refused or unanswered call also leads to.
void TestDesktopHelpers::showInExplorerAsksServiceThenFallsBack_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<ServiceMode>("mode");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("fallsBack");

    // The %1 is filled with the root's path in the test, since each row gets a new root.
    QString const archiveUri = QStringLiteral("file://%1/%D0%90%D1%80%D1%85%D0%B8%D0%B2%201.zip");
    QTest::newRow("running file manager shows the file selected")
        << QStringLiteral("Архив 1.zip") << ServiceMode::Accepts << QStringLiteral("ShowItems") << archiveUri
        << false;
    QTest::newRow("running file manager opens the folder")
        << QStringLiteral("answers/") << ServiceMode::Accepts << QStringLiteral("ShowFolders")
        << QStringLiteral("file://%1/answers") << false;
    QTest::newRow("no file manager on the bus: xdg-open opens the folder")
        << QStringLiteral("Архив 1.zip") << ServiceMode::Absent << QString() << QString() << true;
    QTest::newRow("file manager refuses: xdg-open opens the folder")
        << QStringLiteral("Архив 1.zip") << ServiceMode::Refuses << QStringLiteral("ShowItems") << archiveUri
        << true;
    QTest::newRow("file manager never answers: xdg-open after the timeout")
        << QStringLiteral("Архив 1.zip") << ServiceMode::NeverAnswers << QStringLiteral("ShowItems")
        << archiveUri << true;
}

void TestDesktopHelpers::showInExplorerAsksServiceThenFallsBack()
{
    QFETCH(QString, item);
    QFETCH(ServiceMode, mode);
    QFETCH(QString, method);
    QFETCH(QString, uri);
    QFETCH(bool, fallsBack);
    if (!m_busProblem.isEmpty())
        QSKIP(qPrintable(m_busProblem));
    QVERIFY(layOut(m_root->path(), item));
    QString const bin = writeFakeXdgOpen();
    QVERIFY(!bin.isEmpty());
    // Stays in force until the test ends, so it covers showInExplorer and whatever that starts.
    PathOverride path(bin);
    FakeFileManagerService service(QDBusConnection(fakeConnectionName), mode);
    // Makes sure the fake is really in place, or really absent, before results are read from it.
    QCOMPARE(service.isRegistered(), mode != ServiceMode::Absent);

    // The trailing slash only tells layOut to make a folder; the path handed over goes without it.
    QString const shown = rootPath(item.endsWith(QLatin1Char('/')) ? item.chopped(1) : item);
    // Succeeds in every row, as either the service or xdg-open shows the path.
    QVERIFY(showInExplorer(shown));

    QList<ReceivedCall> const calls = service.calls();
    // Exactly one call even when the service refuses or stays silent: the next step is xdg-open,
    // not another try.
    QCOMPARE(calls.size(), method.isEmpty() ? 0 : 1);
    if (!method.isEmpty()) {
        QCOMPARE(calls.first().method, method);
        QCOMPARE(calls.first().uris, QStringList { uri.arg(m_root->path()) });
        QCOMPARE(calls.first().startupId, QString());
    }
    if (fallsBack) {
        // The script is a process of its own and its record may appear a little later, so this
        // polls. The argument is the root folder and not the file, because xdg-open cannot select
        // an item.
        QTRY_COMPARE(xdgOpenArguments(), QStringList { m_root->path() });
    } else {
        // A started xdg-open writes its record within milliseconds; give it time to show up.
        QTest::qWait(300);
        QCOMPARE(xdgOpenArguments(), QStringList());
    }
}

// Closes both ways at once: no service on the bus and a PATH leading to an empty folder. The
// result must be false even though the file itself exists.
void TestDesktopHelpers::showInExplorerFailsWhenNothingStarts()
{
    if (!m_busProblem.isEmpty())
        QSKIP(qPrintable(m_busProblem));
    QVERIFY(makeFile(rootPath(QStringLiteral("report.zip"))));
    QVERIFY(QDir().mkpath(rootPath(QStringLiteral("empty-bin"))));
    PathOverride path(rootPath(QStringLiteral("empty-bin")));
    FakeFileManagerService service(QDBusConnection(fakeConnectionName), ServiceMode::Absent);
    QVERIFY(!showInExplorer(rootPath(QStringLiteral("report.zip"))));
}

// Each ending is added after the part of the script that records the arguments, so they can be
// checked in every row however the script ends.
void TestDesktopHelpers::showInExplorerTellsWhetherXdgOpenSucceeded_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<bool>("shown");
    QTest::newRow("xdg-open exits with success") << QByteArray("exit 0\n") << true;
    QTest::newRow("xdg-open finds no program to open the folder with") << QByteArray("exit 3\n") << false;
    // In the shell $$ is its own process number, so the script dies from a signal and never
    // returns an exit code.
    QTest::newRow("xdg-open is killed") << QByteArray("kill -9 $$\n") << false;
    // The $0 is the script's own path, so the marker file is "xdg-open.done" beside it. It appears
    // only if the script is still alive after three seconds.
    QTest::newRow("xdg-open is still running after the wait")
        << QByteArray("sleep 3\ntouch \"$0.done\"\n") << false;
}

// Without a file manager service only xdg-open's exit tells whether the folder was shown.
void TestDesktopHelpers::showInExplorerTellsWhetherXdgOpenSucceeded()
{
    QFETCH(QByteArray, ending);
    QFETCH(bool, shown);
    if (!m_busProblem.isEmpty())
        QSKIP(qPrintable(m_busProblem));
    QVERIFY(makeFile(rootPath(QStringLiteral("report.zip"))));
    QString const bin = writeFakeXdgOpen(ending);
    QVERIFY(!bin.isEmpty());
    PathOverride path(bin);
    FakeFileManagerService service(QDBusConnection(fakeConnectionName), ServiceMode::Absent);

    QCOMPARE(showInExplorer(rootPath(QStringLiteral("report.zip"))), shown);
    // Needs no polling, because the script records its arguments before the ending and
    // showInExplorer waits for the script for a while.
    QCOMPARE(xdgOpenArguments(), QStringList { m_root->path() });
    // An opener still running is left to finish what it started.
    if (ending.contains("sleep")) {
        // A killed script would never create this file. Five seconds leave room for the three of
        // sleep, and waiting here also keeps the root folder in place while the script still uses
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bin + QStringLiteral("/xdg-open.done")), 5000);
        // Its end is noticed on a later turn of the event loop, which then deletes the process.
        QTest::qWait(500);
    }
}
#endif

// The application object this creates is needed for the message boxes and the event loop. The moc
// output is included because the classes with Q_OBJECT are declared in this source file.
QTEST_MAIN(TestDesktopHelpers)
#include "tst_desktophelpers.moc"
