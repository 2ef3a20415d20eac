/*
 * Checks the warning, critical and question boxes by opening them for real and answering them from
 * inside. A ModalAnswerer is armed first, because the call that shows a box returns only once the
 * box is closed; what it saw is read after that. The tests require that Return does nothing, that
 * Escape closes a box or means No, and that typing the first letter of a button does not press it.
 */
#include "messageboxes.h"

#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTranslator>
#include <QWidget>

namespace {

enum class Kind { Warning, Critical, Question };

// Shows the box of that kind and gives whether it was answered Yes (always false but for a
// question).
bool show(Kind kind, QWidget* parent)
{
    QString const title = QStringLiteral("Заголовок");
    QString const text = QStringLiteral("Текст сообщения.");
    switch (kind) {
    // Warnings and critical boxes have no answer to give back, so false is fixed here. A test that
    // expects false learns something from show() only for a question.
    case Kind::Warning:
        showWarning(parent, title, text);
        return false;
    case Kind::Critical:
        showCritical(parent, title, text);
        return false;
    case Kind::Question:
        return askYesNo(parent, title, text);
    }
    return false;
}

} // namespace

// A type used as a column of a test data table is kept in a QVariant, which needs these
// declarations.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void shownBoxHasNoDefaultAndIgnoresReturn_data();
    void shownBoxHasNoDefaultAndIgnoresReturn();
    void escapeAnswersAsTheEscapeButton_data();
    void escapeAnswersAsTheEscapeButton();
    void lettersOfTheButtonsAnswerNothing_data();
    void lettersOfTheButtonsAnswerNothing();
};

void TestMessageBoxes::shownBoxHasNoDefaultAndIgnoresReturn_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    // The button expected to hold the focus while the box is open, which is independent of the
    // reply: the last row answers Yes although the focus is on No.
    QTest::addColumn<QMessageBox::StandardButton>("focused");
    QTest::addColumn<bool>("yes");
    // Typed as the flag set, because a value streamed into a row must have exactly the type of its
    // column; a bare QMessageBox::Ok is a StandardButton and would not match.
    QMessageBox::StandardButtons const ok = QMessageBox::Ok;
    QMessageBox::StandardButtons const yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("a warning, answered OK after Return")
        << Kind::Warning << QMessageBox::Ok << QMessageBox::Warning << ok << QMessageBox::Ok << false;
    QTest::newRow("a critical box, answered OK after Return")
        << Kind::Critical << QMessageBox::Ok << QMessageBox::Critical << ok << QMessageBox::Ok << false;
    QTest::newRow("a question with the focus on No, answered No after Return")
        << Kind::Question << QMessageBox::No << QMessageBox::Question << yesNo << QMessageBox::No << false;
    QTest::newRow("a question answered Yes after Return")
        << Kind::Question << QMessageBox::Yes << QMessageBox::Question << yesNo << QMessageBox::No << true;
}

void TestMessageBoxes::shownBoxHasNoDefaultAndIgnoresReturn()
{
    QFETCH(Kind, kind);
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, focused);
    QFETCH(bool, yes);
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    ModalAnswerer answerer;
    // Must come before show(), which blocks until something answers the box.
    answerer.answerAfterReturn(reply);

    QCOMPARE(show(kind, &parent), yes);

    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.title, QStringLiteral("Заголовок"));
    QCOMPARE(box.text, QStringLiteral("Текст сообщения."));
    QCOMPARE(box.buttons, buttons);
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    // Checked on the buttons as shown, besides the box's own default above. In a dialog an
    // auto-default button becomes the default when it gets the focus, so Return on the focused No
    // would otherwise answer the question.
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(box.shownAutoDefault, QMessageBox::StandardButtons());
    QCOMPARE(box.focused, focused);
    QVERIFY(box.openAfterKeys);
}

void TestMessageBoxes::escapeAnswersAsTheEscapeButton_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("Escape closes a warning") << Kind::Warning;
    QTest::newRow("Escape closes a critical box") << Kind::Critical;
    QTest::newRow("Escape answers a question No") << Kind::Question;
}

void TestMessageBoxes::escapeAnswersAsTheEscapeButton()
{
    QFETCH(Kind, kind);
    ModalAnswerer answerer;
    answerer.answerWithEscape();

    QVERIFY(!show(kind, nullptr));

    QCOMPARE(answerer.boxes().size(), 1);
    // Here the key itself must have closed the box, the opposite of the Return test. For a warning
    // or critical box this and the box count are the real checks, as show() gives false for them
    // anyway.
    QVERIFY(!answerer.boxes().first().openAfterKeys);
}

void TestMessageBoxes::lettersOfTheButtonsAnswerNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("the first letter of OK leaves a warning open") << Kind::Warning;
    QTest::newRow("the first letters of Yes and No leave a question open") << Kind::Question;
}

// With the client's translation the buttons read "&Да" and "&Нет": a learner typing "д" as the
// box comes up would answer Yes.
void TestMessageBoxes::lettersOfTheButtonsAnswerNothing()
{
    QFETCH(Kind, kind);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations")));
    // Installed before the box is made, so that its buttons get their texts from the translation.
    QApplication::installTranslator(&translator);
    QStringList texts;
    bool open = false;
    ModalAnswerer answerer;
    // Runs while show() below is blocked, so capturing the locals by reference is fine: they
    // outlive the call.
    answerer.handleDialog([&texts, &open](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Some other dialog is closed so that the test does not hang; open then stays false and
        // the check after show() fails.
        if (box == nullptr) {
            modal->close();
            return;
        }
        for (QAbstractButton* const button : box->buttons()) {
            texts << button->text();
            // For "&Да" the mark is dropped and "Д" remains; the event then carries the key code
            // of "Д" and the text "д", as if typed without Shift.
            QChar const letter = button->text().remove(QLatin1Char('&')).at(0);
            // A letter the focused button does not take goes on to the box. QTest's key clicks
            // know only Latin letters.
            QKeyEvent press(QEvent::KeyPress, letter.toUpper().unicode(), Qt::NoModifier, letter.toLower());
            QApplication::sendEvent(box, &press);
        }
        // The box presses a button of a mnemonic with an animated click, a moment later.
        QTest::qWait(300);
        // Must be read before reject(), which hides the box. If a letter had pressed a button, the
        // box would be gone by now and there would be nothing left to reject.
        open = box->isVisible();
        if (open)
            box->reject();
    });

    QVERIFY(!show(kind, nullptr));
    QApplication::removeTranslator(&translator);

    QVERIFY(open);
    // The order of buttons depends on the platform style, so the texts are sorted before
    // comparing; "Да" sorts before "Нет". Comparing them also proves that the translation was in
    // effect when the letters were sent.
    QStringList const expected = kind == Kind::Question
        ? QStringList { QStringLiteral("Да"), QStringLiteral("Нет") }
        : QStringList { QStringLiteral("OK") };
    texts.sort();
    QCOMPARE(texts, expected);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
