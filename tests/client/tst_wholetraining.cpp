/*
 * Drives the client through one learner's whole training: the test lays out settings, a section of
 * two cases and an empty shared folder, logs in through the main window, answers both cases and
 * then checks the outcome on screen and on disk. Its paths are relative, so the WorkingFolder made
 * in init() has to be there before the files are written. The settings and SolutionRegistry are
 * reached through global calls, so init() sets them up anew. The answers are expected twice, under
 * localData and under shared, with the same contents.
 */
#include "mainwindow.h"
#include "sectionwidget.h"
#include "settings.h"
#include "solutionregistry.h"
#include "totalpage.h"
#include "trainingform.h"

#include "answer.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "windowdriver.h"

#include "workingfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

namespace {

// Both paths are relative to the working folder: the test puts the section under sections and
// later looks for the learner's answers under shared.
QByteArray const trainingSettings = R"({
    "loginType": "FirstNameAndSurname",
    "sectionsPath": "sections",
    "solutionsPath": "shared"
})";

// The file names must match those in documents, and the case names those passed to
// answerShownCase(), so a rename here has to be made there too.
QByteArray const ethicsSection = R"({
    "cases": [
        {"answerFileName": "Этика Кейс1 Ответ.html", "id": "{11111111-0000-4000-8000-000000000001}",
         "name": "Опоздание", "questionFileName": "Этика Кейс1 Вопрос.html"},
        {"answerFileName": "Этика Кейс2 Ответ.html", "id": "{11111111-0000-4000-8000-000000000002}",
         "name": "Списывание", "questionFileName": "Этика Кейс2 Вопрос.html"}
    ],
    "description": "Про этику учителя.",
    "id": "{aaaaaaaa-0000-4000-8000-000000000001}",
    "name": "Этика",
    "totalFileName": "Этика Итоги.html"
})";

QStringList const documents { QStringLiteral("Этика Кейс1 Вопрос.html"),
    QStringLiteral("Этика Кейс1 Ответ.html"), QStringLiteral("Этика Кейс2 Вопрос.html"),
    QStringLiteral("Этика Кейс2 Ответ.html"), QStringLiteral("Этика Итоги.html") };

QString const user = QStringLiteral("Петрова Мария");

// Goes through QTextDocument to drop the markup, so a comparison depends on the words the learner
// typed and not on the HTML they are saved in.
QString plainTextOf(QString const& path)
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(path)));
    return document.toPlainText();
}

// File name of every answer with its version, as the solution file says.
QMap<QString, int> answersIn(QString const& solutionFile)
{
    // The map is keyed by file name, so the order of the answers in the solution file does not
    // matter. Broken JSON gives an empty object and so an empty map, which cannot equal the two
    // expected answers.
    QMap<QString, int> answers;
    QJsonObject const solution = QJsonDocument::fromJson(fileBytes(solutionFile)).object();
    for (QJsonValue const& value : solution.value(QStringLiteral("answers")).toArray())
        answers.insert(value.toObject().value(QStringLiteral("fileName")).toString(),
            value.toObject().value(QStringLiteral("version")).toInt());
    return answers;
}

// Takes one case from its question past the mentor's answer. A failing QCOMPARE returns from this
// helper only, so the caller checks for itself which page comes next.
void answerShownCase(TrainingForm& form, QString const& caseName, QString const& text)
{
    typeIntoCase(form, caseName, text);
    clickOnShownPage(form, QStringLiteral("enterButton"));
    QCOMPARE(shownPageName(form), QStringLiteral("MentorAnswerPage"));
    clickOnShownPage(form, QStringLiteral("nextButton"));
}

} // namespace

class TestWholeTraining : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void learnerFinishesASectionAndTheAnswersReachTheSharedFolder();

private:
    std::unique_ptr<WorkingFolder> m_work;
};

void TestWholeTraining::initTestCase()
{
    // The test closes its main window itself, and closing the last window must not make the
    // application quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestWholeTraining::init()
{
    m_work = std::make_unique<WorkingFolder>();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestWholeTraining::cleanup()
{
    m_work.reset();
    SolutionRegistry::resetForTests();
}

void TestWholeTraining::learnerFinishesASectionAndTheAnswersReachTheSharedFolder()
{
    QVERIFY(writeFile(QStringLiteral("Settings.json"), trainingSettings));
    QVERIFY(writeFile(QStringLiteral("sections/Этика/Этика.kvs"), ethicsSection));
    // Each document has its own file name as its only text, so a section file copied in place of a
    // typed answer would fail the text comparisons below.
    for (QString const& name : documents)
        QVERIFY(writeFile(QStringLiteral("sections/Этика/") + name,
            QStringLiteral("<html><body><p>%1</p></body></html>").arg(name).toUtf8()));
    QVERIFY(QDir().mkpath(QStringLiteral("shared")));
    ModalAnswerer answerer;

    MainWindow window;
    window.show();
    // Waits with events running, as the section need not be listed the moment the window is shown.
    QTRY_COMPARE(foundSections(window).size(), 1);
    logInByName(window, QStringLiteral("Петрова"), QStringLiteral("Мария"));
    openEntry(window, 0);
    TrainingForm* const form = currentForm(window);
    QVERIFY(form != nullptr);
    QCOMPARE(shownPageName(*form), QStringLiteral("instructionPage"));
    clickOnShownPage(*form, QStringLiteral("startButton"));

    answerShownCase(*form, QStringLiteral("Опоздание"), QStringLiteral("Поговорю с учеником после урока."));
    QCOMPARE(shownPageName(*form), QStringLiteral("QuestionPage"));
    answerShownCase(*form, QStringLiteral("Списывание"), QStringLiteral("Дам другой вариант задания."));

    QCOMPARE(shownPageName(*form), QStringLiteral("TotalPage"));
    // Has to come before the result page and the shared files are looked at, since those
    // comparisons do not wait.
    settleSharedWork();
    auto* total = form->findChild<TotalPage*>();
    QCOMPARE(
        total->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName(),
        QStringLiteral("successWidget"));
    QVERIFY(answerer.boxes().isEmpty());

    QMap<QString, int> const bothFinal { { QStringLiteral("Этика Кейс1 Ответ.html"), FinalVersion },
        { QStringLiteral("Этика Кейс2 Ответ.html"), FinalVersion } };
    // Both copies get the same checks. In the first round the folder is localData/Петрова
    // Мария/Этика/, with the surname before the first name.
    for (QString const& place : { QStringLiteral("localData/"), QStringLiteral("shared/") }) {
        QString const folder = place + user + QStringLiteral("/Этика/");
        QCOMPARE(answersIn(folder + QStringLiteral("Этика.kvsol")), bothFinal);
        QCOMPARE(plainTextOf(folder + QStringLiteral("Этика Кейс1 Ответ.html")),
            QStringLiteral("Поговорю с учеником после урока."));
        QCOMPARE(plainTextOf(folder + QStringLiteral("Этика Кейс2 Ответ.html")),
            QStringLiteral("Дам другой вариант задания."));
    }
    SectionWidget* const entry = sectionEntries(window).first();
    // The section has two cases and both are answered, hence 2.
    QCOMPARE(entry->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 2);
    QCOMPARE(
        entry->findChild<QPushButton*>(QStringLiteral("enterButton"))->text(), QStringLiteral("Просмотреть"));

    QVERIFY(window.close());
    QVERIFY(answerer.boxes().isEmpty());
    // Read only after the window has closed, so a login saved as late as during closing counts
    // too.
    QCOMPARE(QJsonDocument::fromJson(fileBytes(QStringLiteral("Settings.json")))
                 .object()
                 .value(QStringLiteral("lastLogin"))
                 .toString(),
        user);
}

QTEST_MAIN(TestWholeTraining)
#include "tst_wholetraining.moc"
