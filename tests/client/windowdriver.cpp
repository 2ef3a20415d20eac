/*
 * Acts as the user's hands in the tests: finds widgets by object name and sends them mouse clicks
 * and keys. A test logs in, opens an entry, takes the form from the current tab and then works on
 * the page that form shows. Checks inside the void helpers end only the helper, so a test that
 * depends on a step has to check its outcome itself.
 */
#include "windowdriver.h"

#include "loginform.h"
#include "mainwindow.h"
#include "sectionwidget.h"
#include "trainingform.h"

#include "typetext.h"

#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

QList<SectionWidget*> sectionEntries(MainWindow const& window)
{
    QList<SectionWidget*> entries;
    QLayout* const layout = window.findChild<QWidget*>(QStringLiteral("sectionsList"))->layout();
    // Items without a widget, such as spacers, fail the cast and are skipped, so an index counts
    // section entries and not layout items.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* entry = qobject_cast<SectionWidget*>(layout->itemAt(i)->widget()))
            entries.append(entry);
    return entries;
}

void logInByName(MainWindow& window, QString const& surname, QString const& firstName)
{
    auto* surnameEdit = window.findChild<QLineEdit*>(QStringLiteral("surnameEdit"));
    QTRY_VERIFY(surnameEdit->isVisible());
    typeText(surnameEdit, surname);
    typeText(window.findChild<QLineEdit*>(QStringLiteral("firstNameEdit")), firstName);
    // Section entries have an "enterButton" too, so the search starts from the login form and not
    // from the window.
    auto* enter = window.findChild<LoginForm*>()->findChild<QPushButton*>(QStringLiteral("enterButton"));
    // A click on a disabled button would do nothing and the failure would show up only later.
    QVERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
}

void openEntry(MainWindow& window, int index)
{
    QList<SectionWidget*> const entries = sectionEntries(window);
    QVERIFY(index < entries.size());
    QTest::mouseClick(
        entries.at(index)->findChild<QPushButton*>(QStringLiteral("enterButton")), Qt::LeftButton);
}

QTabWidget* tabsOf(MainWindow const& window)
{
    return window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
}

TrainingForm* currentForm(MainWindow const& window)
{
    // Gives nullptr when the current tab is not a training form.
    return qobject_cast<TrainingForm*>(tabsOf(window)->currentWidget());
}

QListWidgetItem* caseItemOf(TrainingForm& form, QString const& caseName)
{
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    // Whatever stands before the dot is ignored, while the quotes keep the name whole: "Урок"
    // doesn't find "Новый Урок".
    QList<QListWidgetItem*> const found
        = list->findItems(QStringLiteral(". Кейс \"%1\"").arg(caseName), Qt::MatchEndsWith);
    return found.isEmpty() ? nullptr : found.first();
}

namespace {

QWidget* shownPage(TrainingForm& form)
{
    // Searches start from the current page, so widgets of the same name on other pages are left
    // out.
    return form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
}

} // namespace

void typeIntoCase(TrainingForm& form, QString const& caseName, QString const& text)
{
    QListWidgetItem* const item = caseItemOf(form, caseName);
    QVERIFY2(item != nullptr, qPrintable(caseName));
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    // An item view takes its mouse events on the viewport, and visualItemRect() uses the
    // viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    // Looked up after the click, because the click may have changed the page.
    auto* editor = shownPage(form)->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
    QVERIFY(editor != nullptr);
    // Ctrl+End puts the cursor behind any text already there, so typing appends.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    typeText(editor, text);
}

void clickOnShownPage(TrainingForm& form, QString const& button)
{
    auto* pushButton = shownPage(form)->findChild<QPushButton*>(button);
    // Visible also requires the window to be shown, not only the right page to be current.
    QVERIFY2(pushButton != nullptr && pushButton->isVisible(), qPrintable(button));
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

QString shownPageName(TrainingForm& form)
{
    return shownPage(form)->objectName();
}
