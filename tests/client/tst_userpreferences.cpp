/*
 * Checks how a learner's interface preferences, kept as JSON in a folder, are read, refused,
 * limited and written back, and how a moved question-page divider reaches them through the
 * training forms. The first tests drive UserPreferences alone: read() is given a folder and
 * write() takes none, so reading comes before writing. The later ones open real windows, drag the
 * divider with sent mouse events and compare pane sizes with the stored list. The preferences, the
 * settings and the solution registry are shared by the whole process, so they are reset before and
 * after each test.
 */
#include "mainwindow.h"
#include "settings.h"
#include "solutionregistry.h"
#include "trainingform.h"
#include "userpreferences.h"

#include "fixtures.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {

QString const user = QStringLiteral("Иванов Иван");
QString const preferencesFile = QStringLiteral("Interface.json");

QByteArray const trainingSettings = R"({
    "loginType": "FirstNameAndSurname",
    "sectionsPath": "sections"
})";

// Names four documents, which ethicsDocuments repeats: a file name changed here has to change
// there too, as the restart test creates the documents from that list.
QByteArray const ethicsSection = R"({
    "cases": [
        {"answerFileName": "Этика Кейс1 Ответ.html", "id": "{11111111-0000-4000-8000-000000000001}",
         "name": "Опоздание", "questionFileName": "Этика Кейс1 Вопрос.html"},
        {"answerFileName": "Этика Кейс2 Ответ.html", "id": "{11111111-0000-4000-8000-000000000002}",
         "name": "Списывание", "questionFileName": "Этика Кейс2 Вопрос.html"}
    ],
    "id": "{aaaaaaaa-0000-4000-8000-000000000001}",
    "name": "Этика"
})";

QStringList const ethicsDocuments { QStringLiteral("Этика Кейс1 Вопрос.html"),
    QStringLiteral("Этика Кейс1 Ответ.html"), QStringLiteral("Этика Кейс2 Вопрос.html"),
    QStringLiteral("Этика Кейс2 Ответ.html") };

QWidget* shownPage(TrainingForm& form)
{
    return form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
}

// The divider of the question page that the form shows.
QSplitter* shownDivider(TrainingForm& form)
{
    // Null when the page in front has no such splitter; showCase() relies on that to tell whether
    // a question page came up.
    return shownPage(form)->findChild<QSplitter*>(QStringLiteral("splitter"));
}

void showCase(TrainingForm& form, QString const& caseName)
{
    QListWidgetItem* const item = caseItemOf(form, caseName);
    QVERIFY2(item != nullptr, qPrintable(caseName));
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    // A list view takes its mouse events on the viewport, and visualItemRect() is in the
    // viewport's coordinates, so the click needs no conversion.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    QVERIFY(shownDivider(form) != nullptr);
}

void sendMouse(
    QWidget* widget, QEvent::Type type, QPoint const& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QApplication::sendEvent(widget, &event);
}

// Drags the divider down by `pixels` and lets it go, as the learner's mouse does.
void dragDivider(QSplitter* splitter, int pixels)
{
    // Handle 0 of a QSplitter is always hidden; handle 1 is the bar between the first and the
    // second pane.
    QWidget* const handle = splitter->handle(1);
    QPoint const from = handle->rect().center();
    QPoint const to = from + QPoint(0, pixels);
    sendMouse(handle, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // During a move no button changes state, so `button` is NoButton while `buttons` still holds
    // the left one; on release it is the other way round.
    sendMouse(handle, QEvent::MouseMove, from + QPoint(0, pixels / 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // The position is stored once the release has been handled.
    QCoreApplication::processEvents();
}

QJsonObject storedPreferences(QString const& path)
{
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

QString numberedWord(int number)
{
    return QStringLiteral("слово%1").arg(number);
}

// The preferences file of `count` different words, the word `repeated` once more before the last.
QByteArray wordsFile(int count, int repeated = -1)
{
    QJsonArray words;
    for (int i = 0; i < count; ++i) {
        // The repeat stands before the last word, so a reader that counted it against the limit
        // would lose the last one. wordsFile(4, 1) lists the numbers 0, 1, 2, 1, 3: five entries,
        // four different words. The default of -1 repeats nothing.
        if (i == count - 1 && repeated >= 0)
            words.append(numberedWord(repeated));
        words.append(numberedWord(i));
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("personalWords"), words } }).toJson();
}

} // namespace

class TestUserPreferences : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheDividerOrFallsBackToTheDefault_data();
    void readsTheDividerOrFallsBackToTheDefault();
    void writesWhatItReadsBack();
    void personalWordsAreReadUpToTheLimit_data();
    void personalWordsAreReadUpToTheLimit();
    void fullDictionaryTakesNoNewWord();
    void writesNothingWithoutAFolder();
    void neverGoesThroughALinkOutOfTheFolder_data();
    void neverGoesThroughALinkOutOfTheFolder();
    void neverWritesThroughALinkInsideTheFolder_data();
    void neverWritesThroughALinkInsideTheFolder();

    void dividerIsKeptForEveryCaseOfEveryOpenSection();
    void dividerLeftAloneIsNotStored();
    void dividerIsKeptAcrossARestartForTheSameLearnerOnly();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUserPreferences::initTestCase()
{
    // By default, closing the last window asks the application to quit; the tests here open and
    // destroy several in one process.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestUserPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The accessors return references to objects that outlive a test, so these assignments replace
    // whatever an earlier one left in them.
    userPreferences() = UserPreferences();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestUserPreferences::cleanup()
{
    m_dir.reset();
    userPreferences() = UserPreferences();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestUserPreferences::readsTheDividerOrFallsBackToTheDefault_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("divider");

    QList<int> const none;
    // A null QByteArray stands for a missing file: the test writes one only when the content is
    // not null.
    QTest::newRow("no file gives the default") << QByteArray() << none;
    QTest::newRow("two heights are taken")
        << QByteArray(R"({"questionSplitter": [310, 190]})") << QList<int> { 310, 190 };
    QTest::newRow("one pane may be shrunk to nothing")
        << QByteArray(R"({"questionSplitter": [0, 400]})") << QList<int> { 0, 400 };
    QTest::newRow("keys it does not know are ignored")
        << QByteArray(R"({"textSize": 16, "questionSplitter": [310, 190]})") << QList<int> { 310, 190 };
    QTest::newRow("a file that is no JSON gives the default")
        << QByteArray(R"({"questionSplitter": [3)") << none;
    QTest::newRow("an array at the top gives the default") << QByteArray(R"([[310, 190]])") << none;
    QTest::newRow("one height gives the default") << QByteArray(R"({"questionSplitter": [310]})") << none;
    QTest::newRow("three heights give the default")
        << QByteArray(R"({"questionSplitter": [310, 190, 20]})") << none;
    QTest::newRow("a negative height gives the default")
        << QByteArray(R"({"questionSplitter": [-10, 190]})") << none;
    QTest::newRow("a fractional height gives the default")
        << QByteArray(R"({"questionSplitter": [310.5, 190]})") << none;
    // 2147483647 is the largest 32-bit signed integer: each value still fits in an int, but their
    // sum does not.
    QTest::newRow("a height beyond any screen gives the default")
        << QByteArray(R"({"questionSplitter": [2147483647, 2147483647]})") << none;
    // Zero is accepted for one pane, as in [0, 400] above, but not for both: such a pair gives no
    // proportion to share the height by.
    QTest::newRow("two empty panes give the default")
        << QByteArray(R"({"questionSplitter": [0, 0]})") << none;
    QTest::newRow("heights written as text give the default")
        << QByteArray(R"({"questionSplitter": ["310", "190"]})") << none;
    QTest::newRow("a single number gives the default") << QByteArray(R"({"questionSplitter": 310})") << none;
}

void TestUserPreferences::readsTheDividerOrFallsBackToTheDefault()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, divider);
    if (!content.isNull())
        QVERIFY(writeFile(m_dir->filePath(preferencesFile), content));
    UserPreferences preferences;
    // A value that no row expects, so the default rows show that read() clears an old divider and
    // does not merely leave it alone.
    preferences.questionSplitter = { 1, 2 };

    preferences.read(m_dir->path());

    QCOMPARE(preferences.questionSplitter, divider);
}

void TestUserPreferences::writesWhatItReadsBack()
{
    UserPreferences preferences;
    // Reading a folder with no file in it yet still tells the object where write() is to put one.
    preferences.read(m_dir->path());
    preferences.questionSplitter = { 280, 220 };
    QVERIFY(preferences.write());

    UserPreferences again;
    again.read(m_dir->path());
    QCOMPARE(again.questionSplitter, (QList<int> { 280, 220 }));
    // Only the changed value is stored: a preference left at its default adds no key.
    QCOMPARE(storedPreferences(m_dir->filePath(preferencesFile)).keys(),
        QStringList { QStringLiteral("questionSplitter") });
}

void TestUserPreferences::personalWordsAreReadUpToTheLimit_data()
{
    int const most = UserPreferences::maxPersonalWords;
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("last");
    // Numbering starts at 0, so `most` words end with number most - 1. The next row adds number
    // `most`, which has to be dropped.
    QTest::newRow("the most words are all kept") << wordsFile(most) << most << numberedWord(most - 1);
    QTest::newRow("a word past the most is left out, the first ones kept")
        << wordsFile(most + 1) << most << numberedWord(most - 1);
    // The file has most + 1 entries but `most` different words: were the second 7 counted, the
    // last word would fall off.
    QTest::newRow("a word given twice takes no room") << wordsFile(most, 7) << most << numberedWord(most - 1);
}

// A file of far more words than anyone adds is read to the limit and no further.
void TestUserPreferences::personalWordsAreReadUpToTheLimit()
{
    QFETCH(QByteArray, content);
    QFETCH(int, kept);
    QFETCH(QString, last);
    QVERIFY(writeFile(m_dir->filePath(preferencesFile), content));
    UserPreferences preferences;

    preferences.read(m_dir->path());

    QCOMPARE(preferences.personalWords.size(), kept);
    QCOMPARE(preferences.personalWords.first(), numberedWord(0));
    QCOMPARE(preferences.personalWords.last(), last);
    QVERIFY(!preferences.hasRoomForWords());
}

void TestUserPreferences::fullDictionaryTakesNoNewWord()
{
    QString const path = m_dir->filePath(preferencesFile);
    QVERIFY(writeFile(path, wordsFile(UserPreferences::maxPersonalWords - 1)));
    UserPreferences preferences;
    preferences.read(m_dir->path());
    QVERIFY(preferences.hasRoomForWords());
    QVERIFY(preferences.addPersonalWord(QStringLiteral("последнее")));
    // Taken after the last accepted word, so the comparison at the end shows that a refused word
    // leaves the file untouched.
    QByteArray const full = fileBytes(path);

    QVERIFY(!preferences.hasRoomForWords());
    QVERIFY(!preferences.addPersonalWord(QStringLiteral("лишнее")));

    QCOMPARE(preferences.personalWords.size(), int(UserPreferences::maxPersonalWords));
    QCOMPARE(preferences.personalWords.last(), QStringLiteral("последнее"));
    QCOMPARE(fileBytes(path), full);
}

void TestUserPreferences::writesNothingWithoutAFolder()
{
    bool written = false;
    {
        // The test folder is made current, so a file written under a bare relative name would land
        // in it and show up in isEmpty(). `written` is declared outside, as the checks come after
        // this scope.
        CurrentFolder const inside(m_dir->path());
        QVERIFY(inside.isEntered());
        UserPreferences preferences;
        preferences.read(QString());
        preferences.questionSplitter = { 280, 220 };
        written = preferences.write();
    }

    QVERIFY(!written);
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestUserPreferences::neverGoesThroughALinkOutOfTheFolder_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file outside the learner's folder") << true;
    QTest::newRow("a dangling link to a place outside the learner's folder") << false;
}

// Someone with access to the learner's folder must not make the client write elsewhere.
void TestUserPreferences::neverGoesThroughALinkOutOfTheFolder()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QFETCH(bool, targetExists);
    QString const folder = m_dir->filePath(QStringLiteral("learner"));
    QString const outside = m_dir->filePath(QStringLiteral("elsewhere.json"));
    QByteArray const outsideContent = R"({"questionSplitter": [310, 190]})";
    QVERIFY(QDir().mkpath(folder));
    if (targetExists)
        QVERIFY(writeFile(outside, outsideContent));
    QVERIFY(QFile::link(outside, folder + QLatin1Char('/') + preferencesFile));

    UserPreferences preferences;
    preferences.read(folder);
    // Where the linked file exists it holds a valid pair, [310, 190], so an empty list shows that
    // the link was not followed rather than that the content was refused.
    QVERIFY(preferences.questionSplitter.isEmpty());
    preferences.questionSplitter = { 280, 220 };
    QVERIFY(!preferences.write());

    QCOMPARE(QFileInfo::exists(outside), targetExists);
    if (targetExists)
        QCOMPARE(fileBytes(outside), outsideContent);
}

void TestUserPreferences::neverWritesThroughALinkInsideTheFolder_data()
{
    QTest::addColumn<bool>("isLink");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("written");
    QTest::newRow("an earlier preferences file is replaced") << false << true << true;
    QTest::newRow("a link to the learner's solution file is replaced, the solution kept")
        << true << true << true;
    // Where it would lead cannot be told, as for one leading out: nothing is written.
    QTest::newRow("a link to a missing file of the folder is left, nothing made where it leads")
        << true << false << false;
}

// The learner's other files are theirs: a link in the preferences' place never leads the write.
void TestUserPreferences::neverWritesThroughALinkInsideTheFolder()
{
    QFETCH(bool, isLink);
    QFETCH(bool, targetExists);
    QFETCH(bool, written);
    if (isLink)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const folder = m_dir->filePath(QStringLiteral("learner"));
    QString const preferences = folder + QLatin1Char('/') + preferencesFile;
    QString const solution = folder + QStringLiteral("/Основы.kvsol");
    QByteArray const solutionContent = R"({"answers": [{"fileName": "A Ответ.html", "version": 1048576}]})";
    QVERIFY(QDir().mkpath(folder));
    // Without a link the bytes sit at the preferences' own path, as an earlier file to replace;
    // with one they are the solution that the link leads to.
    if (targetExists)
        QVERIFY(writeFile(isLink ? solution : preferences, solutionContent));
    if (isLink)
        QVERIFY(QFile::link(solution, preferences));

    UserPreferences changed;
    changed.read(folder);
    changed.textSize = 110;
    QCOMPARE(changed.write(), written);

    // A write that succeeded has left a plain file in the link's place; one that was refused has
    // left the link.
    QCOMPARE(QFileInfo(preferences).isSymLink(), !written);
    UserPreferences readBack;
    readBack.read(folder);
    QCOMPARE(readBack.textSize, written ? 110 : int(UserPreferences::defaultTextSize));
    // The solution exists only where the row created it: not beside a plain preferences file, and
    // not behind the dangling link.
    QCOMPARE(QFileInfo::exists(solution), isLink && targetExists);
    if (isLink && targetExists)
        QCOMPARE(fileBytes(solution), solutionContent);
}

void TestUserPreferences::dividerIsKeptForEveryCaseOfEveryOpenSection()
{
    LearnerFolder work(user);
    SectionFixture first(work.filePath(QStringLiteral("sections/first")), QStringLiteral("Основы"));
    first.addCase(QStringLiteral("A"));
    first.addCase(QStringLiteral("B"));
    SectionFixture second(work.filePath(QStringLiteral("sections/second")), QStringLiteral("Семья"));
    second.addCase(QStringLiteral("C"));
    loadUserPreferences();
    TrainingForm firstForm;
    // Both forms get the same size, so their pane heights can be compared directly.
    firstForm.resize(1024, 700);
    firstForm.show();
    QVERIFY(firstForm.setSection(first.section));
    TrainingForm secondForm;
    secondForm.resize(1024, 700);
    secondForm.show();
    QVERIFY(secondForm.setSection(second.section));
    // The second form shows its case before the drag, so its divider is already laid out and has
    // to take over the new position later.
    showCase(secondForm, QStringLiteral("C"));
    QList<int> const untouched = shownDivider(secondForm)->sizes();

    showCase(firstForm, QStringLiteral("A"));
    dragDivider(shownDivider(firstForm), 120);
    QList<int> const moved = shownDivider(firstForm)->sizes();
    QVERIFY2(moved.first() > untouched.first() + 100,
        qPrintable(QStringLiteral("%1 -> %2").arg(untouched.first()).arg(moved.first())));

    showCase(firstForm, QStringLiteral("B"));
    QCOMPARE(shownDivider(firstForm)->sizes(), moved);
    // Hidden and shown again, the second form has to take up the position that was dragged in the
    // first.
    secondForm.hide();
    secondForm.show();
    QCOMPARE(shownDivider(secondForm)->sizes(), moved);
    QString const file
        = work.filePath(QStringLiteral("localData/") + user + QLatin1Char('/') + preferencesFile);
    QCOMPARE(
        storedPreferences(file).value(QStringLiteral("questionSplitter")).toVariant().toList().size(), 2);
    // Read by a separate object, so the comparison covers the file and not the shared preferences
    // in memory.
    UserPreferences stored;
    stored.read(QFileInfo(file).path());
    QCOMPARE(stored.questionSplitter, moved);
}

void TestUserPreferences::dividerLeftAloneIsNotStored()
{
    LearnerFolder work(user);
    SectionFixture section(work.filePath(QStringLiteral("sections/first")), QStringLiteral("Основы"));
    section.addCase(QStringLiteral("A"));
    loadUserPreferences();
    TrainingForm form;
    form.resize(1024, 700);
    form.show();
    QVERIFY(form.setSection(section.section));
    showCase(form, QStringLiteral("A"));

    // Press, moves and release all fall on the same point: the handle gets a full mouse sequence,
    // yet the divider stays where it was.
    dragDivider(shownDivider(form), 0);

    QVERIFY(userPreferences().questionSplitter.isEmpty());
    QVERIFY(!QFileInfo::exists(
        work.filePath(QStringLiteral("localData/") + user + QLatin1Char('/') + preferencesFile)));
}

void TestUserPreferences::dividerIsKeptAcrossARestartForTheSameLearnerOnly()
{
    // Makes the test folder current, since the settings and section paths below are relative.
    CurrentFolder const inside(m_dir->path());
    QVERIFY(inside.isEntered());
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    QVERIFY(writeFile(QStringLiteral("sections/Этика/Этика.kvs"), ethicsSection));
    for (QString const& name : ethicsDocuments)
        QVERIFY(writeFile(QStringLiteral("sections/Этика/") + name, htmlDocument(name)));
    // Given no answers to play: it is here so that a box shown during the runs is noticed by the
    // last check.
    ModalAnswerer answerer;
    // One run of the client: log in, open the section, show its first case's question.
    auto run = [](QString const& surname, QString const& firstName) {
        // No last user, so that the name is typed into empty fields.
        writeFile(QStringLiteral("Settings.json"), trainingSettings);
        // Puts the shared objects back to their initial state, as in a new process, so that what
        // one run hands to the next has to come from files in the folder.
        userPreferences() = UserPreferences();
        settings() = TrainingSettings(QStringLiteral("Settings.json"));
        SolutionRegistry::resetForTests();
        auto window = std::make_unique<MainWindow>();
        window->show();
        // The checks leave the function they stand in with a bare `return`, which would not
        // compile in a lambda that returns a window. Inside this inner one they end only the
        // remaining steps, and the window is still returned.
        [&] {
            QTRY_COMPARE(foundSections(*window).size(), 1);
            logInByName(*window, surname, firstName);
            // The window fills the screen after the login; the pages are laid out for that size.
            QTRY_COMPARE(window->frameGeometry().size(), window->screen()->availableSize());
            openEntry(*window, 0);
            QVERIFY(currentForm(*window) != nullptr);
            clickOnShownPage(*currentForm(*window), QStringLiteral("startButton"));
        }();
        return window;
    };

    auto window = run(QStringLiteral("Петрова"), QStringLiteral("Мария"));
    QSplitter* divider = shownDivider(*currentForm(*window));
    QVERIFY(divider != nullptr);
    QList<int> const untouched = divider->sizes();
    dragDivider(divider, -80);
    QList<int> const moved = divider->sizes();
    QVERIFY(moved != untouched);
    // Destroyed before the next run, because `window = run(...)` alone would build the new window
    // while the old one still lived.
    window.reset();

    window = run(QStringLiteral("Петрова"), QStringLiteral("Мария"));
    QCOMPARE(shownDivider(*currentForm(*window))->sizes(), moved);
    window.reset();

    window = run(QStringLiteral("Орлова"), QStringLiteral("Вера"));
    // A second learner in the same folder gets the divider as it was before the drag, so the
    // position belongs to the learner and not to the client.
    QCOMPARE(shownDivider(*currentForm(*window))->sizes(), untouched);
    window.reset();
    QVERIFY(!storedPreferences(QStringLiteral("Settings.json")).contains(QStringLiteral("questionSplitter")));
    QVERIFY(answerer.boxes().isEmpty());
}

QTEST_MAIN(TestUserPreferences)
#include "tst_userpreferences.moc"
