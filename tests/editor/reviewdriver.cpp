/*
 * Opens a review window ready for input, reads back what it shows and enters a review by mouse and
 * keyboard. openWindow() comes first: it waits for the training to be read and for the window to
 * become active, which the shortcut in reviewShown() depends on. A test that makes the window read
 * again calls waitUntilRead() before it looks at the result.
 */
#include "reviewdriver.h"

#include "typetext.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

namespace ReviewDrive {

std::unique_ptr<ReviewWindow> openWindow(QString const& settingsPath, QString const& reviewer)
{
    auto window = std::make_unique<ReviewWindow>();
    if (!window->openTraining(settingsPath))
        return nullptr;
    // The training is read on a thread of its own.
    if (!waitUntilRead(window.get()) || window->board().training().settingsPath.isEmpty())
        return nullptr;
    child<QLineEdit>(window.get(), "reviewerEdit")->setText(reviewer);
    window->show();
    window->activateWindow();
    // Ctrl+Return reaches the window's shortcut only when it is the active one.
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the review window did not become active");
    // Returned even after the warning, so a test that needs no shortcut can still go on.
    return window;
}

bool waitUntilRead(ReviewWindow* window)
{
    // qWaitFor() keeps processing events while it waits, so the window can take in what the other
    // thread delivers. It returns at once when nothing is loading.
    return QTest::qWaitFor([window]() { return !window->isLoading(); }, 30000);
}

QStringList shownNames(ReviewWindow const& window)
{
    QStringList names;
    for (ReviewItem const& item : window.shownItems())
        names.append(item.userName);
    return names;
}

// -1 when the list has no current row.
int currentRow(ReviewWindow* window)
{
    return child<QListWidget>(window, "answerList")->currentRow();
}

QString commentShown(ReviewWindow* window)
{
    return child<QPlainTextEdit>(window, "commentEdit")->toPlainText();
}

void reviewShown(ReviewWindow* window, char const* verdictRadio, QString const& comment)
{
    QTest::mouseClick(child<QRadioButton>(window, verdictRadio), Qt::LeftButton);
    auto* const edit = child<QPlainTextEdit>(window, "commentEdit");
    edit->setFocus();
    typeText(edit, comment);
    // The key goes to the focused edit, with the comment already complete when the shortcut fires.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
}

std::unique_ptr<ReviewStore> storeIn(QString const& folder)
{
    auto store = std::make_unique<ReviewStore>(folder);
    QString problem;
    if (!store->load(problem))
        qWarning("%s", qPrintable(problem));
    // Never null: a store that failed to load is returned too, after a warning with the reason.
    return store;
}

} // namespace ReviewDrive
