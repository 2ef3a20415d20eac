/*
 * Takes the main window from the login to an open section by finding its child widgets, typing
 * into them and clicking them. A login is submitted first and the shared folder awaited after it;
 * then the section entries can be pressed and the form in the current tab fetched. The widgets
 * returned still belong to the window.
 */
#include "windowdriver.h"

#include "sharedsyncbar.h"
#include "solutionregistry.h"

#include "loginform.h"
#include "mainwindow.h"
#include "sectionsform.h"
#include "sectionwidget.h"
#include "trainingform.h"

#include "typetext.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

QList<Section> foundSections(MainWindow const& window)
{
    return window.findChild<SectionsForm*>()->sections();
}

QList<SectionWidget*> sectionEntries(MainWindow const& window)
{
    QList<SectionWidget*> entries;
    QLayout* const layout = window.findChild<QWidget*>(QStringLiteral("sectionsList"))->layout();
    // A layout also holds items without a widget, such as spacers; the cast gives null for them
    // and they are skipped. An index into the result can thus differ from the index in the layout.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* entry = qobject_cast<SectionWidget*>(layout->itemAt(i)->widget()))
            entries.append(entry);
    return entries;
}

void logInByName(MainWindow& window, QString const& surname, QString const& firstName)
{
    submitLogInByName(window, surname, firstName);
    if (!QTest::currentTestFailed())
        waitForSharedFolder(window);
}

void submitLogInByName(MainWindow& window, QString const& surname, QString const& firstName)
{
    auto* surnameEdit = window.findChild<QLineEdit*>(QStringLiteral("surnameEdit"));
    // Only the visibility is awaited, with the events running; the field itself must already exist
    // when this is called.
    QTRY_VERIFY(surnameEdit->isVisible());
    typeText(surnameEdit, surname);
    typeText(window.findChild<QLineEdit*>(QStringLiteral("firstNameEdit")), firstName);
    // Searched inside the login form because the section entries have an "enterButton" too.
    auto* enter = window.findChild<LoginForm*>()->findChild<QPushButton*>(QStringLiteral("enterButton"));
    QVERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
}

void waitForSharedFolder(MainWindow& window)
{
    auto* bar = window.findChild<SharedSyncBar*>();
    QVERIFY(bar != nullptr);
    // Both must hold: the registry has finished loading and the window has put its bar away. Call
    // this after the login is submitted, since before any load has begun the condition can hold at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(!SolutionRegistry::isLoadingShared() && bar->isHidden(), 20000);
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
    // Null when the current tab holds another kind of widget or there is no tab.
    return qobject_cast<TrainingForm*>(tabsOf(window)->currentWidget());
}
