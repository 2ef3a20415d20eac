#include "desktophelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace {

bool isExistingFolder(QString const& path)
{
    return QFileInfo(path).isDir();
}

QString absoluteCleanPath(QString const& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString fileUri(QString const& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(absoluteCleanPath(path)).toEncoded());
}

// The backslashes that end `text`, which a closing quote after them would be read with.
QString trailingBackslashes(QString const& text)
{
    int count = 0;
    while (count < text.size() && text.at(text.size() - 1 - count) == QLatin1Char('\\'))
        ++count;
    return text.right(count);
}

// The text without its mnemonic marks; "&&", a shown ampersand, stays.
QString withoutMnemonic(QString const& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            plain += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            plain += QStringLiteral("&&");
            ++i;
        }
    }
    return plain;
}

// When a box is shown, its button box makes the first accepting button (OK) the default, and
// QDialog the first auto-default one; a focused auto-default button takes Return for itself.
// A message box also answers to a button's mnemonic letter pressed without Alt ("Д" for "&Да").
class BoxWithoutDefault : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void clearDefaults()
    {
        for (QPushButton* const button : findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setText(withoutMnemonic(button->text()));
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        clearDefaults();
    }
};

bool userAgreesToCreate(QWidget* parent, QString const& name)
{
    QString const text = QStringLiteral("Папка ") + name + QStringLiteral(" не существует. Создать?");
    return showMessageBox(parent, QMessageBox::Question, QStringLiteral("Отсутствует папка"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void warnCreationFailed(QWidget* parent, QString const& name)
{
    QString const text = QStringLiteral("Не удалось создать папку ") + name
        + QStringLiteral(". Проверьте правильность написания пути.");
    showMessageBox(
        parent, QMessageBox::Warning, QStringLiteral("Ошибка при создании"), text, QMessageBox::Ok);
}

#ifdef Q_OS_WIN
QString explorerProgramForTests;

// The explorer of the Windows folder: a bare "explorer.exe" is looked for in the program's folder
// and in the working folder first, and a learner may be able to write to the working folder.
QString explorerProgram()
{
    if (!explorerProgramForTests.isEmpty())
        return QDir::toNativeSeparators(explorerProgramForTests);
    wchar_t folder[MAX_PATH];
    UINT const length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return QStringLiteral("explorer.exe");
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\explorer.exe");
}
#else
// Long enough for a running file manager to answer, short enough not to stall the GUI thread
// when the service hangs; the xdg-open fallback follows.
int const fileManagerTimeoutMs = 2000;

bool askFileManagerService(QString const& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    FileManagerRequest const request = fileManagerRequest(path);
    QString const service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"), service, request.method);
    call << request.uris << QString();
    return bus.call(call, QDBus::Block, fileManagerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// An opener that finds nothing to open with exits non-zero at once; one that is still running
// after this long is not known to have shown anything.
int const openerTimeoutMs = 2000;

// xdg-open reports through its exit code whether it could hand the folder on. A generic desktop
// may keep it running as long as the file manager it started: that one is left running, with
// its output discarded so that it never blocks on a full pipe, and deleted once it ends.
bool openWithXdgOpen(QString const& folder)
{
    auto* opener = new QProcess;
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"), { folder });
    if (!opener->waitForStarted(openerTimeoutMs)) {
        delete opener;
        return false;
    }
    if (!opener->waitForFinished(openerTimeoutMs)) {
        QObject::connect(opener, SIGNAL(finished(int, QProcess::ExitStatus)), opener, SLOT(deleteLater()));
        return false;
    }
    bool const opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return opened;
}
#endif

} // namespace

QMessageBox::StandardButton showMessageBox(QWidget* parent, QMessageBox::Icon icon, QString const& title,
    QString const& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escapeButton,
    QMap<QMessageBox::StandardButton, QString> const& buttonTexts)
{
    BoxWithoutDefault box(icon, title, text, buttons, parent);
    for (auto it = buttonTexts.cbegin(); it != buttonTexts.cend(); ++it)
        if (QAbstractButton* const button = box.button(it.key()))
            button->setText(it.value());
    box.clearDefaults();
    if (QAbstractButton* const escape = box.button(escapeButton)) {
        box.setEscapeButton(escape);
        escape->setFocus();
    }
    int const result = box.exec();
    return buttons.testFlag(QMessageBox::StandardButton(result)) ? QMessageBox::StandardButton(result)
                                                                 : QMessageBox::NoButton;
}

bool createDirDialog(QWidget* parent, QString const& path, QString const& name)
{
    if (!userAgreesToCreate(parent, name))
        return false;
    if (!QDir().mkpath(path)) {
        warnCreationFailed(parent, name);
        return false;
    }
    return true;
}

QString explorerCommandLineFor(QString const& nativePath, ExplorerView view)
{
    QString const quoted = QLatin1Char('"') + nativePath + trailingBackslashes(nativePath) + QLatin1Char('"');
    if (view == ExplorerView::OpenFolder)
        return quoted;
    return QStringLiteral("/select,") + quoted;
}

QString explorerCommandLine(QString const& path)
{
    // Spelled out rather than QDir::toNativeSeparators so that the line is the same on whatever
    // platform builds it; on Windows the two agree.
    QString const nativePath = absoluteCleanPath(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return explorerCommandLineFor(
        nativePath, isExistingFolder(path) ? ExplorerView::OpenFolder : ExplorerView::SelectItem);
}

FileManagerRequest fileManagerRequest(QString const& path)
{
    if (isExistingFolder(path))
        return { QStringLiteral("ShowFolders"), { fileUri(path) } };
    return { QStringLiteral("ShowItems"), { fileUri(path) } };
}

QString xdgOpenTarget(QString const& path)
{
    if (isExistingFolder(path))
        return absoluteCleanPath(path);
    return QFileInfo(absoluteCleanPath(path)).absolutePath();
}

#ifdef Q_OS_WIN
void setExplorerProgramForTests(QString const& program)
{
    explorerProgramForTests = program;
}
#endif

bool showInExplorer(QString const& path)
{
#ifdef Q_OS_WIN
    QProcess explorer;
    explorer.setProgram(explorerProgram());
    // The explorer reads its command line with rules of its own, which QProcess's quoting of
    // separate arguments does not meet.
    explorer.setNativeArguments(explorerCommandLine(path));
    return explorer.startDetached();
#else
    if (askFileManagerService(path))
        return true;
    // Not QDesktopServices::openUrl: it reports success even when xdg-open fails.
    return openWithXdgOpen(xdgOpenTarget(path));
#endif
}
