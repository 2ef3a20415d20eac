/*
 * Opens real TrainingForm windows, changes the text size by keys, wheel, menu or direct calls, and
 * checks the fonts that result. The size is one percentage for the whole process, so a change made
 * in one form must show in the others and in forms opened later. init() prepares a learner folder,
 * two sections and a logged-in user; openForm() then gives a form whose pages have all made their
 * widgets, and FormTexts compares their fonts with the expected percentage. Other tests follow the
 * percentage into the user's preferences file and make sure that it stays out of saved answers.
 * Settings, preferences and the solution registry are global, so cleanup() has to put them back.
 */
#include "textsize.h"
#include "trainingform.h"
#include "userpreferences.h"

#include "fixtures.h"
#include "htmlfile.h"
#include "jsonfile.h"
#include "questionpage.h"
#include "sectionanswers.h"
#include "settings.h"
#include "solution.h"
#include "testfiles.h"
#include "typetext.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

namespace {

// The size at 100 percent, from which notAt() scales: at 150 percent a document must show 21
// points.
qreal const documentPoints = 14; // the pages' documents and editor
qreal const instructionPoints = 14; // the form's own font

// Searches inside instructionPage first, because the object name "label" is also used on
// TotalPage, so a search from the form could find the wrong one.
QLabel* instructionOf(TrainingForm& form)
{
    return form.findChild<QWidget*>(QStringLiteral("instructionPage"))
        ->findChild<QLabel*>(QStringLiteral("label"));
}

// Every text a form sizes, by what shows it.
struct FormTexts {
    // Sorts the text edits by object name and passes over those with other names. The lists are a
    // snapshot: an edit that a page makes later is not in them, which is why openForm() shows
    // every page beforehand.
    explicit FormTexts(TrainingForm& form)
        : instruction(instructionOf(form))
    {
        for (QTextEdit* edit : form.findChildren<QTextEdit*>()) {
            if (edit->objectName() == QLatin1String("questionBrowser"))
                questions.append(edit);
            else if (edit->objectName() == QLatin1String("answerEdit"))
                answers.append(edit);
            else if (edit->objectName() == QLatin1String("answerBrowser"))
                mentorAnswers.append(edit);
        }
    }

    // Empty when every text is at `percent` of its own size, else the first one that is not.
    QString notAt(int percent) const
    {
        // The base is a qreal, so nothing is cut off: 110 percent gives 14 * 110 / 100 = 15.4
        // points.
        qreal const documentSize = documentPoints * percent / 100;
        for (QList<QTextEdit*> const* list : { &questions, &answers, &mentorAnswers })
            for (QTextEdit* edit : *list)
                if (!qFuzzyCompare(edit->font().pointSizeF(), documentSize))
                    return edit->objectName() + QStringLiteral(" at ")
                        + QString::number(edit->font().pointSizeF());
        if (!qFuzzyCompare(instruction->font().pointSizeF(), instructionPoints * percent / 100))
            return QStringLiteral("the instruction at ") + QString::number(instruction->font().pointSizeF());
        // Tests compare the result with QString(), so a mismatch prints the widget's name and its
        // actual size in the failure message instead of a bare false.
        return QString();
    }

    // The form owns this label and the edits below; a FormTexts must not be used once its form is
    // gone.
    QLabel* instruction;
    QList<QTextEdit*> questions;
    QList<QTextEdit*> answers;
    QList<QTextEdit*> mentorAnswers;
};

// Each user has a folder of their own under the local data path, so settings() must be assigned
// before this is called.
QString preferencesPath(QString const& userName)
{
    return QDir(settings().localDataPath())
        .absoluteFilePath(userName + QLatin1Char('/') + UserPreferences::fileName);
}

// Stands for a new start of the program by this user. The user is set before the preferences are
// loaded, because the preferences file is found by the user's name.
void logIn(QString const& userName)
{
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(userName);
    loadUserPreferences();
}

// Qt delivers wheel events to the viewport of a scroll area, so the event is sent there and not to
// the edit itself. `delta` is in eighths of a degree: 120 is one notch up, -120 one notch down.
void sendCtrlWheel(QTextEdit* edit, int delta)
{
    QPoint const centre = edit->viewport()->rect().center();
    // The empty QPoint is the pixel delta; the movement is carried by the angle delta alone, as
    // with a plain mouse wheel.
    QWheelEvent wheel(QPointF(centre), QPointF(edit->viewport()->mapToGlobal(centre)), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit->viewport(), &wheel);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no row sees
// the sections or the text size of another.
class TestTextSize : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysAndWheelSizeEveryTextOfEveryForm_data();
    void keysAndWheelSizeEveryTextOfEveryForm();
    void contextMenusOfferTheSizes();
    void keptAcrossARestartForOneUserOnly();
    void brokenPreferencesGiveTheDefaultSize_data();
    void brokenPreferencesGiveTheDefaultSize();
    void neverReadsOrWritesThroughALinkOut();
    void documentsKeepTheirOwnSizesInProportion();
    void answerIsSavedAtItsOwnSizeAndShownAtTheChosenOne();

private:
    // Gives null when the section does not load or the window does not appear in time; callers
    // check the result before using it.
    std::unique_ptr<TrainingForm> openForm(SectionFixture& fixture);

    // Holds the folders of both sections, so it is created before the fixtures and deleted after
    // them.
    LearnerFolder* m_work = nullptr;
    SectionFixture* m_first = nullptr;
    SectionFixture* m_second = nullptr;
};

// The settings are assigned before logIn(), since the path of the preferences depends on them. The
// numbers of cases matter too: two in the first section and one in the second, and tests count the
// widgets that result.
void TestTextSize::init()
{
    SolutionRegistry::resetForTests();
    m_work = new LearnerFolder;
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    logIn(QStringLiteral("Иванов Иван"));
    m_first
        = new SectionFixture(m_work->filePath(QStringLiteral("sections/first")), QStringLiteral("Первый"));
    m_first->addCase(QStringLiteral("Ссора"));
    m_first->addCase(QStringLiteral("Опоздание"));
    m_second
        = new SectionFixture(m_work->filePath(QStringLiteral("sections/second")), QStringLiteral("Второй"));
    m_second->addCase(QStringLiteral("Родители"));
}

void TestTextSize::cleanup()
{
    delete m_first;
    delete m_second;
    m_first = m_second = nullptr;
    // The chosen size would otherwise outlive the test, as userPreferences() is shared by the
    // whole process.
    userPreferences() = UserPreferences();
    delete m_work;
    m_work = nullptr;
    SolutionRegistry::resetForTests();
}

std::unique_ptr<TrainingForm> TestTextSize::openForm(SectionFixture& fixture)
{
    std::unique_ptr<TrainingForm> form(new TrainingForm);
    form->resize(900, 700);
    form->show();
    // The wait is skipped when the section did not load. Returning null destroys the form that was
    // already shown.
    if (!form->setSection(fixture.section) || !QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    // A page makes its widgets when first shown: every one is shown once, then the first again.
    auto* pages = form->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    // setSection() chooses the page to open on, so that page is remembered and restored rather
    // than assuming index 0.
    QWidget* const shown = pages->currentWidget();
    for (int index = 0; index < pages->count(); ++index)
        pages->setCurrentIndex(index);
    pages->setCurrentWidget(shown);
    return form;
}

// `where` is the object name of the text edit that gets the input, `wheel` an angle delta or 0 for
// none, and `percent` the size expected afterwards, starting from 100.
void TestTextSize::keysAndWheelSizeEveryTextOfEveryForm_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("wheel");
    QTest::addColumn<int>("percent");
    QTest::newRow("Ctrl+plus in the answer editor enlarges")
        << "answerEdit" << QStringList { QStringLiteral("Ctrl++") } << 0 << 110;
    QTest::newRow("Ctrl+= (plus without Shift) enlarges too")
        << "answerEdit" << QStringList { QStringLiteral("Ctrl+=") } << 0 << 110;
    // Two steps down from 100: first 90, then 80.
    QTest::newRow("Ctrl+minus twice in the question shrinks two steps")
        << "questionBrowser" << QStringList { QStringLiteral("Ctrl+-"), QStringLiteral("Ctrl+-") } << 0 << 80;
    // Two steps up lead over 110 to 125, so a reset that merely took one step back would be
    // noticed.
    QTest::newRow("Ctrl+0 after enlarging gives the own size back")
        << "answerEdit"
        << QStringList { QStringLiteral("Ctrl++"), QStringLiteral("Ctrl++"), QStringLiteral("Ctrl+0") } << 0
        << 100;
    QTest::newRow("Ctrl with the wheel up over the question enlarges")
        << "questionBrowser" << QStringList() << 120 << 110;
    QTest::newRow("Ctrl with the wheel down over the answer editor shrinks")
        << "answerEdit" << QStringList() << -120 << 90;
}

// The input goes to one form, and the result is checked in that form, in a second one open at the
// same time and in a third opened afterwards.
void TestTextSize::keysAndWheelSizeEveryTextOfEveryForm()
{
    QFETCH(QString, where);
    QFETCH(QStringList, keys);
    QFETCH(int, wheel);
    QFETCH(int, percent);
    std::unique_ptr<TrainingForm> first = openForm(*m_first);
    std::unique_ptr<TrainingForm> second = openForm(*m_second);
    QVERIFY(first && second);
    first->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    FormTexts const texts(*first);
    // Guards the checks that follow: with no edits collected, notAt() would find nothing wrong
    // with them. Two cases give two question browsers.
    QCOMPARE(texts.questions.size(), 2);
    QCOMPARE(texts.notAt(100), QString());

    auto* target = first->findChild<QTextEdit*>(where);
    QVERIFY(target != nullptr);
    first->findChild<QWidget*>(QStringLiteral("listWidget"))->setFocus();
    QApplication::processEvents();
    // Leaves the instruction page for the first question, so that a question browser and an answer
    // editor are visible and can take the focus.
    QTest::mouseClick(first->findChild<QWidget*>(QStringLiteral("startButton")), Qt::LeftButton);
    // Both cases have an edit of this name, and just the one on the current page is visible.
    // Clearing the pointer first makes the check below fail if none is.
    target = nullptr;
    for (QTextEdit* edit : first->findChildren<QTextEdit*>(where))
        if (edit->isVisible())
            target = edit;
    QVERIFY(target != nullptr);
    target->setFocus();
    for (QString const& key : keys)
        QTest::keySequence(target, QKeySequence(key));
    if (wheel != 0)
        sendCtrlWheel(target, wheel);

    // `texts` was collected before the input but reads the fonts now, so it sees the new size.
    QCOMPARE(TextSize::percent(), percent);
    QCOMPARE(texts.notAt(percent), QString());
    QCOMPARE(FormTexts(*second).notAt(percent), QString());
    // A form opened later starts at the chosen size.
    std::unique_ptr<TrainingForm> third = openForm(*m_second);
    QVERIFY(third);
    QCOMPARE(FormTexts(*third).notAt(percent), QString());
}

// Opens the context menu of each kind of text that offers one and picks the first size entry. The
// size is not reset in between, so each menu goes on from where the last one stopped.
void TestTextSize::contextMenusOfferTheSizes()
{
    std::unique_ptr<TrainingForm> form = openForm(*m_first);
    QVERIFY(form);
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("startButton")), Qt::LeftButton);
    // One instruction, two question browsers and two mentor answer browsers make five targets.
    // Some lie on hidden pages, which does not matter, as sendEvent() delivers to hidden widgets
    // too.
    QList<QWidget*> targets { instructionOf(*form) };
    for (QTextEdit* edit : form->findChildren<QTextEdit*>(QStringLiteral("questionBrowser")))
        targets.append(edit->viewport());
    for (QTextEdit* edit : form->findChildren<QTextEdit*>(QStringLiteral("answerBrowser")))
        targets.append(edit->viewport());
    // One step up per target from 100. The size check below guards takeFirst(), which must not be
    // called on an empty list.
    QList<int> expected { 110, 125, 150, 175, 200 };
    QCOMPARE(targets.size(), expected.size());
    for (QWidget* target : targets) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        // This is reached while the menu is still open, so the handler has to show it without
        // blocking; a menu run with exec() would keep sendEvent() from returning.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY2(menu != nullptr, qPrintable(target->objectName()));
        QMenu* sizes = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() != nullptr && action->text() == QStringLiteral("Размер текста"))
                sizes = action->menu();
        QVERIFY(sizes != nullptr);
        QStringList texts;
        for (QAction* action : sizes->actions())
            texts << action->text();
        // The order counts as well as the texts, since the first action is then triggered as the
        // one that enlarges.
        QCOMPARE(texts,
            (QStringList {
                QStringLiteral("Крупнее"), QStringLiteral("Мельче"), QStringLiteral("Обычный размер") }));
        sizes->actions().first()->trigger();
        // Closed so that the next round finds its own menu as the active popup.
        menu->close();
        QCOMPARE(TextSize::percent(), expected.takeFirst());
    }
}

void TestTextSize::keptAcrossARestartForOneUserOnly()
{
    // The file need not exist; an empty array then stands for its absence, before and after alike.
    QByteArray const settingsBefore = QFile::exists(QStringLiteral("Settings.json"))
        ? fileBytes(QStringLiteral("Settings.json"))
        : QByteArray();
    TextSize::enlarge();
    TextSize::enlarge();
    QCOMPARE(TextSize::percent(), 125);
    QJsonObject stored;
    // Read right after the change, with no explicit save: enlarging has to write the file by
    // itself.
    QVERIFY(readJSON(preferencesPath(QStringLiteral("Иванов Иван")), stored));
    QCOMPARE(stored.value(QStringLiteral("textSize")).toInt(), 125);

    // A restart: nothing of the run is left but the files.
    userPreferences() = UserPreferences();
    logIn(QStringLiteral("Петрова Анна"));
    QCOMPARE(TextSize::percent(), 100);
    std::unique_ptr<TrainingForm> form = openForm(*m_first);
    QVERIFY(form);
    QCOMPARE(FormTexts(*form).notAt(100), QString());
    // The form goes before the preferences are replaced, so no window of one user lives on into
    // the next login.
    form.reset();

    userPreferences() = UserPreferences();
    logIn(QStringLiteral("Иванов Иван"));
    QCOMPARE(TextSize::percent(), 125);
    form = openForm(*m_first);
    QVERIFY(form);
    QCOMPARE(FormTexts(*form).notAt(125), QString());
    // Logging in and opening a form at the default size must not create a file; it appears when a
    // size is changed.
    QVERIFY(!QFile::exists(preferencesPath(QStringLiteral("Петрова Анна"))));
    // The settings file keeps its own keys only.
    QByteArray const settingsAfter = QFile::exists(QStringLiteral("Settings.json"))
        ? fileBytes(QStringLiteral("Settings.json"))
        : QByteArray();
    QCOMPARE(settingsAfter, settingsBefore);
}

// The contents mostly name a size other than 100, so a reader that accepted them too readily would
// give a wrong percentage and fail.
void TestTextSize::brokenPreferencesGiveTheDefaultSize_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    QTest::newRow("a file that is no JSON") << QByteArray("textSize: 150") << false;
    QTest::newRow("a JSON array") << QByteArray("[150]") << false;
    QTest::newRow("a size that is text") << QByteArray(R"({"textSize": "150"})") << false;
    QTest::newRow("a size far too large") << QByteArray(R"({"textSize": 5000})") << false;
    QTest::newRow("a size of nothing") << QByteArray(R"({"textSize": 0})") << false;
    // `content` is not used in this row; a folder is made at the path instead.
    QTest::newRow("a folder in the file's place") << QByteArray() << true;
}

void TestTextSize::brokenPreferencesGiveTheDefaultSize()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QString const path = preferencesPath(QStringLiteral("Иванов Иван"));
    if (folder)
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(writeFile(path, content));
    // init() logged the user in before the broken file existed, so a second login is needed to
    // have it read.
    logIn(QStringLiteral("Иванов Иван"));
    QCOMPARE(TextSize::percent(), 100);
    std::unique_ptr<TrainingForm> form = openForm(*m_first);
    QVERIFY(form);
    QCOMPARE(FormTexts(*form).notAt(100), QString());
    // The size still changes for the run, whether or not it can be kept.
    TextSize::enlarge();
    QCOMPARE(FormTexts(*form).notAt(110), QString());
    // A folder in the way must still be there afterwards, and a broken file must not have become
    // one.
    QCOMPARE(QFileInfo(path).isDir(), folder);
}

void TestTextSize::neverReadsOrWritesThroughALinkOut()
{
#ifdef Q_OS_WIN
    QSKIP("symbolic links need rights that a Windows user rarely has");
#else
    QString const outside = m_work->filePath(QStringLiteral("outside.json"));
    // 200 is a size that the menus can reach, so a result of 100 shows that the link was not
    // followed, not that the content was refused.
    QByteArray const outsideContent = R"({"textSize": 200})";
    QVERIFY(writeFile(outside, outsideContent));
    QString const path = preferencesPath(QStringLiteral("Иванов Иван"));
    // QFile::link() fails if the path is taken, so this also relies on the login in init() having
    // written no preferences.
    QVERIFY(QFile::link(outside, path));
    logIn(QStringLiteral("Иванов Иван"));
    QCOMPARE(TextSize::percent(), 100);
    TextSize::enlarge();
    QCOMPARE(TextSize::percent(), 110);
    QCOMPARE(fileBytes(outside), outsideContent);
    // The link must not be replaced by a regular file either.
    QVERIFY(QFileInfo(path).isSymLink());
#endif
}

void TestTextSize::documentsKeepTheirOwnSizesInProportion()
{
    SectionFixture fixture(m_work->filePath(QStringLiteral("sections/sized")), QStringLiteral("Размеры"));
    fixture.addCase(QStringLiteral("Крупный"),
        "<html><body><p style=\"font-size:20pt\">Заголовок</p><p>Текст</p></body></html>",
        htmlDocument(QStringLiteral("Ответ")));
    std::unique_ptr<TrainingForm> form = openForm(fixture);
    QVERIFY(form);
    auto* question = form->findChild<QTextBrowser*>(QStringLiteral("questionBrowser"));
    QVERIFY(question != nullptr);
    // Reads the size stated for the first fragment of the first block, the heading with 20pt. It
    // is a lambda so that the value is read anew after each change.
    auto statedSize = [question] {
        return question->document()->begin().begin().fragment().charFormat().fontPointSize();
    };
    QCOMPARE(statedSize(), 20.0);
    TextSize::setPercent(150);
    // The stated size grows by the same factor as the font of the browser: 20 * 1.5 = 30 and 14 *
    // 1.5 = 21.
    QCOMPARE(statedSize(), 30.0);
    QCOMPARE(question->font().pointSizeF(), 21.0);
    TextSize::reset();
    QCOMPARE(statedSize(), 20.0);
    // Resizing must not count as an edit of the document.
    QVERIFY(!question->document()->isModified());
}

void TestTextSize::answerIsSavedAtItsOwnSizeAndShownAtTheChosenOne()
{
    // Set before the form opens, so the answer is loaded while the size is already enlarged.
    TextSize::setPercent(150);
    Case const c = m_first->section.cases.first();
    QVERIFY(storeLocalAnswer(m_first->section, c,
        "<html><body style=\"font-size:14pt\"><p>Сохранённый ответ</p></body></html>", 1));
    std::unique_ptr<TrainingForm> form = openForm(*m_first);
    QVERIFY(form);
    QTextEdit* edit = nullptr;
    // The section has two cases and an answer is stored for the first alone, so the editor with
    // text is the right one.
    for (QTextEdit* candidate : form->findChildren<QTextEdit*>(QStringLiteral("answerEdit")))
        if (!candidate->document()->isEmpty())
            edit = candidate;
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->toPlainText(), QStringLiteral("Сохранённый ответ"));
    // The stored 14pt must not stay on the text as a size of its own; the text then follows the
    // default font, here 14 * 1.5 = 21 points.
    QVERIFY(
        !edit->document()->begin().begin().fragment().charFormat().hasProperty(QTextFormat::FontPointSize));
    QCOMPARE(edit->document()->defaultFont().pointSizeF(), 21.0);
    QVERIFY(!edit->document()->isModified());

    // Climbs from the editor to the page that contains it, since writeAnswer() takes the page. The
    // loop ends with null if there is none.
    QWidget* ancestor = edit->parentWidget();
    while (ancestor != nullptr && qobject_cast<QuestionPage*>(ancestor) == nullptr)
        ancestor = ancestor->parentWidget();
    auto* page = qobject_cast<QuestionPage*>(ancestor);
    QVERIFY(page != nullptr);
    Solution solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_first->section);
    // Nothing was typed, so the document is marked as changed by hand before it is written.
    edit->document()->setModified(true);
    QByteArray written;
    QVERIFY(SectionAnswers::writeAnswer(*page, solution, written));
    QString const saved = QString::fromUtf8(fileBytes(solution.dir().absoluteFilePath(c.answerFileName)));
    // The file must hold the base size. With 21pt in it, the chosen enlargement would become part
    // of the answer itself.
    QVERIFY2(saved.contains(QStringLiteral("font-size:14pt")), qPrintable(saved));
    QVERIFY(!saved.contains(QStringLiteral("font-size:21pt")));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
QTEST_MAIN(TestTextSize)
#include "tst_textsize.moc"
