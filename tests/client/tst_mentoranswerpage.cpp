/*
 * Checks the page that shows a mentor's answer to a case, driving it through setCase and reading
 * its child widgets by object name. A fresh learner with a section is built before a test function
 * runs on a data row and dropped afterwards, so cases and files added by one run do not reach the
 * next. The tests cover a case with an answer, a refused case, a picture placed under the text,
 * and the two buttons, which must hand back the very item given to setItem.
 */
#include "mentoranswerpage.h"

#include "fixtures.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <memory>

// The item is no QObject, so its pointer type must be declared before value<QListWidgetItem*>()
// can take it out of a recorded signal argument.
Q_DECLARE_METATYPE(QListWidgetItem*)

class TestMentorAnswerPage : public QObject {
    Q_OBJECT

private slots:
    // The spies below name their signals as strings, so Qt looks the argument type up by name at
    // run time and needs it registered before the first spy.
    void initTestCase() { qRegisterMetaType<QListWidgetItem*>(); }
    void init();
    void cleanup();

    void showsMentorAnswerWithTitle();
    void refusesCaseWithoutMentorAnswer_data();
    void refusesCaseWithoutMentorAnswer();
    void showsAnswerPictureBelowText();
    void buttonsSignalWithTheItem_data();
    void buttonsSignalWithTheItem();

private:
    std::unique_ptr<LearnerWithSection> m_learner;
};

void TestMentorAnswerPage::init()
{
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Первый"));
}

void TestMentorAnswerPage::cleanup()
{
    m_learner.reset();
}

void TestMentorAnswerPage::showsMentorAnswerWithTitle()
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Первый урок"));
    MentorAnswerPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
        QStringLiteral("Кейс \"Первый урок\". Ответ наставника"));
    QVERIFY(page.findChild<QTextBrowser*>(QStringLiteral("answerBrowser"))
                ->toPlainText()
                .contains(QStringLiteral("Ответ наставника к кейсу Первый урок")));
}

void TestMentorAnswerPage::refusesCaseWithoutMentorAnswer_data()
{
    QTest::addColumn<QByteArray>("document");

    // A null and an empty QByteArray compare equal in Qt but can be told apart with isNull(), so
    // both get a row.
    QTest::newRow("missing mentor answer document") << QByteArray();
    QTest::newRow("empty mentor answer document") << QByteArray("");
    QTest::newRow("plain text without markup counts as missing") << QByteArray("Ответ наставника");
}

void TestMentorAnswerPage::refusesCaseWithoutMentorAnswer()
{
    QFETCH(QByteArray, document);
    Case const c = m_learner->fixture.addCase(
        QStringLiteral("Урок"), htmlDocument(QStringLiteral("Вопрос")), document);
    MentorAnswerPage page;
    QVERIFY(!page.setCase(m_learner->fixture.section, c));
    // A refused case must leave neither its name in the title nor text in the browser: "Урок" does
    // not appear, unlike the quoted name after a successful setCase.
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
        QStringLiteral("Кейс. Ответ наставника"));
    QVERIFY(page.findChild<QTextBrowser*>(QStringLiteral("answerBrowser"))->document()->isEmpty());
}

void TestMentorAnswerPage::showsAnswerPictureBelowText()
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    // The file has to exist in the section folder before setCase, as the case carries only its
    // name.
    QVERIFY(picture.save(m_learner->fixture.filePath(QStringLiteral("answer.png"))));
    Case c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    c.answerImage.fileName = QStringLiteral("answer.png");
    c.answerImage.vertAlign = Bottom;
    c.answerImage.horAlign = Right;
    c.answerImage.width = 30;
    c.answerImage.height = 20;

    MentorAnswerPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QTextDocument* const document
        = page.findChild<QTextBrowser*>(QStringLiteral("answerBrowser"))->document();
    QTextBlock const last = document->lastBlock();
    // Qt stores an inline image as one object replacement character. Comparing the whole block
    // text with it proves that the picture stands alone in the last block, below the answer.
    QCOMPARE(last.text(), QString(QChar(QChar::ObjectReplacementCharacter)));
    QCOMPARE(last.blockFormat().alignment(), Qt::AlignRight);
    QVERIFY(document->firstBlock().text().contains(QStringLiteral("Ответ наставника")));
}

void TestMentorAnswerPage::buttonsSignalWithTheItem_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("back");

    QTest::newRow("Назад к вопросу asks for the question") << QStringLiteral("backButton") << true;
    QTest::newRow("Далее asks for the next case") << QStringLiteral("nextButton") << false;
}

void TestMentorAnswerPage::buttonsSignalWithTheItem()
{
    QFETCH(QString, button);
    QFETCH(bool, back);
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    MentorAnswerPage page;
    QVERIFY(page.setCase(m_learner->fixture.section, c));
    QListWidgetItem item(QStringLiteral("1. Кейс"));
    page.setItem(&item);
    page.show();
    // The spies start after setCase, setItem and show, so they count only what the click causes.
    QSignalSpy requestedBack(&page, SIGNAL(requestedBack(QListWidgetItem*)));
    QSignalSpy requestedNext(&page, SIGNAL(requestedNext(QListWidgetItem*)));

    QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);

    // The row picks which signal must come once; the other spy must stay empty, which catches a
    // button wired to both signals.
    QSignalSpy const& expected = back ? requestedBack : requestedNext;
    QCOMPARE(expected.size(), 1);
    QCOMPARE(expected.first().first().value<QListWidgetItem*>(), &item);
    QCOMPARE((back ? requestedNext : requestedBack).size(), 0);
}

QTEST_MAIN(TestMentorAnswerPage)
#include "tst_mentoranswerpage.moc"
