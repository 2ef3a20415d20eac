/*
 * Finds the training form's widgets by object name or type and drives them with simulated mouse
 * clicks and keys, so the form's own handlers run. The steps build on each other: typing first
 * shows the case, and entering first types. A failed QVERIFY only leaves the function it stands
 * in, so typeIntoCase and typeAndEnter ask QTest::currentTestFailed() before they use a page that
 * may not have come up.
 */
#include "formdriver.h"
#include "sharedqueue.h"

#include "totalpage.h"
#include "trainingform.h"

#include "typetext.h"

#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

QListWidget* caseListOf(TrainingForm& form)
{
    return form.findChild<QListWidget*>(QStringLiteral("listWidget"));
}

QWidget* shownPageOf(TrainingForm& form)
{
    return form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
}

QString shownPageName(TrainingForm& form)
{
    return shownPageOf(form)->objectName();
}

QListWidgetItem* caseItemOf(TrainingForm& form, QString const& caseName)
{
    // Only the end of the item's text is compared, so whatever stands before ". Кейс" may vary.
    // The opening quote in the pattern keeps the case "A" from matching an item that ends in "BA".
    // Of several matches the first is taken.
    QList<QListWidgetItem*> const found
        = caseListOf(form)->findItems(QStringLiteral(". Кейс \"%1\"").arg(caseName), Qt::MatchEndsWith);
    return found.isEmpty() ? nullptr : found.first();
}

void clickListItem(TrainingForm& form, QListWidgetItem* item, QString const& what)
{
    QVERIFY2(item != nullptr, qPrintable(what));
    QListWidget* const list = caseListOf(form);
    // The click goes to the viewport because visualItemRect gives its rectangle in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

void showQuestion(TrainingForm& form, QString const& caseName)
{
    clickListItem(form, caseItemOf(form, caseName), caseName);
    // Looked up only after the click, in the page then shown, so a click that led to a page
    // without an answer field fails here.
    QVERIFY(shownPageOf(form)->findChild<QTextEdit*>(QStringLiteral("answerEdit")) != nullptr);
}

void typeIntoCase(TrainingForm& form, QString const& caseName, QString const& text)
{
    showQuestion(form, caseName);
    if (QTest::currentTestFailed())
        return;
    auto* editor = shownPageOf(form)->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
    // Ctrl+End moves the cursor behind the text already there; otherwise the new text could land
    // in the middle of it.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    typeText(editor, text);
}

void typeAndEnter(TrainingForm& form, QString const& caseName, QString const& text)
{
    typeIntoCase(form, caseName, text);
    if (QTest::currentTestFailed())
        return;
    auto* enter = shownPageOf(form)->findChild<QPushButton*>(QStringLiteral("enterButton"));
    QVERIFY(enter->isVisible() && enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
}

void enterAnswer(TrainingForm& form, QString const& caseName, QString const& text)
{
    typeAndEnter(form, caseName, text);
    settleSharedWork();
}

void settleSharedWork()
{
    QVERIFY2(SharedQueue::waitUntilIdle(20000), "the shared folder's work did not end");
}

void clickOnShownPage(TrainingForm& form, QString const& button)
{
    auto* pushButton = shownPageOf(form)->findChild<QPushButton*>(button);
    QVERIFY2(pushButton != nullptr && pushButton->isVisible(), qPrintable(button));
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

void clickOnTotalPage(TrainingForm& form, QString const& button)
{
    // Searched by type in the whole form, so the total page is found even while the stack shows
    // another page.
    auto* total = form.findChild<TotalPage*>();
    QVERIFY(total != nullptr);
    auto* pushButton = total->findChild<QPushButton*>(button);
    QVERIFY2(pushButton != nullptr, qPrintable(button));
    QTest::mouseClick(pushButton, Qt::LeftButton);
    settleSharedWork();
}

bool hasIcon(QListWidgetItem* item, QString const& name)
{
    // Icons are compared by their pixels at 16 by 16. The null check matters: a missing resource
    // and an item without an icon both give a null image, and these would count as equal.
    QImage const expected = QIcon(QStringLiteral(":/icons/") + name).pixmap(16, 16).toImage();
    return item != nullptr && !expected.isNull() && item->icon().pixmap(16, 16).toImage() == expected;
}
