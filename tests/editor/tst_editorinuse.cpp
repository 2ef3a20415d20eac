// Editing a training that learners are working through: the editor reads the learners' answers
// in the training's shared solutions folder and says so before a change reaches them.
#include "editorwindow.h"

#include "case.h"
#include "section.h"
#include "solution.h"

#include "editorfixture.h"
#include "fixtures.h"
#include "modalanswerer.h"
#include "settingsplace.h"
#include "testfiles.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Given to two sections to make them copies of each other as far as the editor can tell, and used
// later to see which of them kept its id.
QUuid const sharedId(QStringLiteral("{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}"));

// A training folder: "Settings.json", "sections" and the shared solutions folder "shared".
class TrainingPlace {
public:
    // The paths in the settings are relative to the training folder. The tests hand the window
    // only the sections folder and never name the shared one to it. "sections" is not created
    // here, so a test that adds no section has to make it itself.
    TrainingPlace()
    {
        writeFile(m_dir.filePath(QStringLiteral("Settings.json")),
            R"({"sectionsPath": "sections", "solutionsPath": "shared"})");
        QDir(m_dir.path()).mkpath(QStringLiteral("shared"));
    }
    QString sections() const { return m_dir.filePath(QStringLiteral("sections")); }
    QString shared() const { return m_dir.filePath(QStringLiteral("shared")); }

    // A section "sections/<base>/<base>.kvs" of two cases with their documents.
    Section addSection(QString const& base, QString const& name, QUuid const& id)
    {
        Section section = Section::createSection(
            QDir(sections()).filePath(base + QLatin1Char('/') + base + QStringLiteral(".kvs")));
        // Replaces the id set by createSection(), so that a caller can give two sections the same
        // one.
        section.id = id;
        section.name = name;
        // For the base «Раздел» the first pass names «Раздел Кейс1 Вопрос.html» and «Раздел Кейс1
        // Ответ.html». The documents are written along with the cases, so the saved section names
        // files that exist.
        for (int number = 1; number <= 2; ++number) {
            Case c = Case::createCase();
            c.name = QStringLiteral("Кейс %1").arg(number);
            c.questionFileName = QStringLiteral("%1 Кейс%2 Вопрос.html").arg(base).arg(number);
            c.answerFileName = QStringLiteral("%1 Кейс%2 Ответ.html").arg(base).arg(number);
            writeFile(
                section.dir().absoluteFilePath(c.questionFileName), htmlDocument(QStringLiteral("Вопрос")));
            writeFile(
                section.dir().absoluteFilePath(c.answerFileName), htmlDocument(QStringLiteral("Ответ")));
            section.cases.append(c);
        }
        section.save();
        return section;
    }

    // `user`'s entered answer to the first case of `section`, in the shared folder as the client files it.
    void addAnswer(QString const& user, Section const& section)
    {
        Solution solution = Solution::createSolution(section);
        solution.userName = user;
        // For example "shared/Абрамов Олег/Копия": one folder per learner, then one named after
        // the section file without its suffix. One learner can therefore answer two sections
        // without the files meeting.
        solution.dirPath
            = QDir(shared()).filePath(user + QLatin1Char('/') + QFileInfo(section.filePath).baseName());
        QDir().mkpath(solution.dirPath);
        // A reference into the solution: the version set through it is part of what save() writes
        // below.
        Answer& answer = solution.addAnswer(section.cases.first());
        answer.version = FinalVersion;
        writeFile(
            solution.dir().absoluteFilePath(answer.fileName), htmlDocument(QStringLiteral("Мой ответ")));
        solution.save();
    }

private:
    // Removes the whole training when the object is destroyed. The tests declare their
    // TrainingPlace before the window, so the folder outlives it.
    QTemporaryDir m_dir;
};

// Reads the id from disk and not from a window. A file that does not open gives a null id, which
// also differs from sharedId, so a caller that expects a changed id has to rule out null
// separately.
QUuid idIn(QString const& sectionFile)
{
    Section section;
    section.filePath = sectionFile;
    return section.open() ? section.id : QUuid();
}

QStringList listTexts(QWidget* window, char const* list)
{
    QStringList texts;
    auto* widget = Drive::child<QListWidget>(window, list);
    for (int row = 0; row < widget->count(); ++row)
        texts.append(widget->item(row)->text());
    return texts;
}

} // namespace

// The tests prepare a training on disk, drive a window through it and compare the boxes shown and
// the files left behind. Learners' answers are put into the shared folder before the window opens
// the sections, so the counts it reports come from files and not from anything the test tells it.
class TestEditorInUse : public QObject {
    Q_OBJECT
    // What the windows remember goes to a folder of the test's own.
    SettingsPlace settingsPlace;

private slots:
    void theNewIdIsOfferedToTheSectionWithoutAnswers_data();
    void theNewIdIsOfferedToTheSectionWithoutAnswers();
    void aChangeOfAnAnsweredSectionIsAskedAboutFirst_data();
    void aChangeOfAnAnsweredSectionIsAskedAboutFirst();
    void newSectionsGoIntoFoldersOfTheirOwnWithoutAnOpenFolder();
};

// The rows cover the four combinations of answered and unanswered. The new id goes to the other
// section only when the opened one alone has answers; in the three remaining rows the opened
// section takes it.
void TestEditorInUse::theNewIdIsOfferedToTheSectionWithoutAnswers_data()
{
    QTest::addColumn<int>("answersToOpened");
    QTest::addColumn<int>("answersToOther");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("otherGetsTheId");

    // The two endings promise different moments of writing: the other section's file is changed at
    // once, while the opened section gets its id on the next save. The test checks both promises.
    QString const toOther
        = QStringLiteral("Дать новый идентификатор разделу «Раздел» (%1)? Его файл будет записан сразу.")
              .arg(QDir::toNativeSeparators(QStringLiteral("Раздел/Раздел.kvs")));
    QString const toOpened
        = QStringLiteral("Дать разделу «Копия» новый идентификатор? Он будет записан при сохранении.");
    QTest::newRow("only the opened section has answers: the other takes the new id")
        << 2 << 0
        << QStringLiteral(
               "В общей папке для ответов ответы обучаемых (2) есть только у раздела «Копия», у раздела "
               "«Раздел» их нет. Новый идентификатор нужен разделу «Раздел». ")
            + toOther
        << true;
    QTest::newRow("only the other section has answers: the opened one takes the new id")
        << 0 << 1
        << QStringLiteral(
               "В общей папке для ответов ответы обучаемых (1) есть только у раздела «Раздел», у раздела "
               "«Копия» их нет. Новый идентификатор нужен разделу «Копия». ")
            + toOpened
        << false;
    QTest::newRow("neither has answers")
        << 0 << 0
        << QStringLiteral("Ответов обучаемых к этим разделам в общей папке для ответов нет. ") + toOpened
        << false;
    // Here a tie is not settled by the counts: the opened section takes the new id, and the text
    // warns that it will lose its link to its answers.
    QTest::newRow("both have answers")
        << 1 << 2
        << QStringLiteral("Ответы обучаемых есть у обоих разделов (у «Копия» — 1, у «Раздел» — 2): раздел, "
                          "получивший новый идентификатор, потеряет связь со своими ответами. ")
            + toOpened
        << false;
}

void TestEditorInUse::theNewIdIsOfferedToTheSectionWithoutAnswers()
{
    QFETCH(int, answersToOpened);
    QFETCH(int, answersToOther);
    QFETCH(QString, said);
    QFETCH(bool, otherGetsTheId);
    TrainingPlace place;
    Section const copy = place.addSection(QStringLiteral("Копия"), QStringLiteral("Копия"), sharedId);
    Section const original = place.addSection(QStringLiteral("Раздел"), QStringLiteral("Раздел"), sharedId);
    // Two names are enough because no row asks for more than two answers; a larger count would run
    // past the end of this list.
    QStringList const users { QStringLiteral("Абрамов Олег"), QStringLiteral("Волкова Анна") };
    for (int i = 0; i < answersToOpened; ++i)
        place.addAnswer(users.at(i), copy);
    for (int i = 0; i < answersToOther; ++i)
        place.addAnswer(users.at(i), original);

    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sections()));
    answerer.answer(QMessageBox::Yes);
    // «Копия» sorts before «Раздел», so row 0 is the copy and becomes the opened section.
    Drive::selectSection(&window, 0);
    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QString const start
        = QStringLiteral("У раздела «Копия» тот же идентификатор, что и у раздела «Раздел» (%1): видимо, "
                         "один из них — копия другого, и ответы обучаемых к ним смешаются. ")
              .arg(QDir::toNativeSeparators(QStringLiteral("Раздел/Раздел.kvs")));
    QCOMPARE(box.text, start + said);
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());

    // When the other section takes the id, its file is written directly and the opened section
    // stays unmodified. Otherwise the change waits in the window until it is saved.
    QCOMPARE(window.isWindowModified(), !otherGetsTheId);
    if (!otherGetsTheId)
        Drive::trigger(&window, "saveAction");
    QCOMPARE(idIn(original.filePath) == sharedId, !otherGetsTheId);
    QCOMPARE(idIn(copy.filePath) == sharedId, otherGetsTheId);
    // Guards the two comparisons above: a file that could not be read would give a null id and
    // pass for one that had received a new id.
    QVERIFY(!idIn(original.filePath).isNull() && !idIn(copy.filePath).isNull());
    // Saving must not raise a second question, even in the row where the opened section has
    // answers of its own.
    QCOMPARE(answerer.boxes().size(), 1);
}

// The column saveAnyway also tells whether the files are expected to change. It is therefore true
// in the two rows without a question, where the save simply goes through.
void TestEditorInUse::aChangeOfAnAnsweredSectionIsAskedAboutFirst_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("learners");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saveAnyway");
    QTest::newRow("a case added, not saved") << "add" << 2 << true << false;
    QTest::newRow("a case added, saved anyway") << "add" << 2 << true << true;
    QTest::newRow("a case removed") << "remove" << 1 << true << false;
    QTest::newRow("the cases reordered") << "move" << 1 << true << false;
    QTest::newRow("a question's text changed") << "question" << 1 << true << false;
    QTest::newRow("only the section renamed: not asked") << "rename" << 1 << false << true;
    QTest::newRow("a case added to a section nobody answered: not asked") << "add" << 0 << false << true;
}

void TestEditorInUse::aChangeOfAnAnsweredSectionIsAskedAboutFirst()
{
    QFETCH(QString, change);
    QFETCH(int, learners);
    QFETCH(bool, asked);
    QFETCH(bool, saveAnyway);
    TrainingPlace place;
    Section const section = place.addSection(QStringLiteral("Раздел"), QStringLiteral("Раздел"), sharedId);
    QStringList const users { QStringLiteral("Абрамов Олег"), QStringLiteral("Волкова Анна") };
    for (int i = 0; i < learners; ++i)
        place.addAnswer(users.at(i), section);
    // An answer to another section with the same name elsewhere is no answer to this one.
    Section other = section;
    // The copy keeps the file path, so this answer lies in a folder also called «Раздел» and
    // differs only by the section id. Answers must be matched by id: in the row with no learners,
    // matching by folder name would raise the question.
    other.id = QUuid::createUuid();
    place.addAnswer(QStringLiteral("Жукова Ия"), other);
    // Snapshot of the sections folder, taken after the preparation and before the window opens, so
    // that a refused save can be shown to have changed nothing.
    QStringList const before = treeState(place.sections());

    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sections()));
    Drive::selectSection(&window, 0);
    if (change == QLatin1String("add")) {
        Drive::click(&window, "addCaseButton");
    } else if (change == QLatin1String("remove")) {
        // Removing a case asks a question of its own, so it needs its own queued answer before the
        // click.
        answerer.answer(QMessageBox::Yes);
        Drive::click(&window, "removeCaseButton");
    } else if (change == QLatin1String("move")) {
        Drive::click(&window, "moveDownButton");
    } else if (change == QLatin1String("question")) {
        Drive::typeDocument(&window, "questionEditor", QStringLiteral(" Уточнение."));
    } else {
        Drive::retype(&window, "nameEdit", QStringLiteral("Раздел, весна"));
    }
    // The removal has already shown one box by now and the other changes none, so the count below
    // is taken from here and not from zero.
    int const boxesBefore = answerer.boxes().size();
    // Escape answers with the focused "Нет" unless the test says yes by the button.
    if (saveAnyway)
        answerer.answer(QMessageBox::Yes);
    else
        answerer.answerWithEscape();
    Drive::trigger(&window, "saveAction");

    QCOMPARE(answerer.boxes().size() - boxesBefore, asked ? 1 : 0);
    if (asked) {
        AnsweredBox const box = answerer.boxes().last();
        QCOMPARE(box.title, QStringLiteral("Раздел уже проходят"));
        QVERIFY2(box.text.startsWith(QStringLiteral(
                     "К разделу «Раздел» в общей папке для ответов уже есть ответы обучаемых: %1.")
                                         .arg(learners)),
            qPrintable(box.text));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
        QCOMPARE(box.openAfterKeys, saveAnyway);
    } else {
        QCOMPARE(answerer.pending(), 1); // the answer queued for a question that never came
    }
    // Refusing must leave the files as they were and the change still in the window; saving must
    // do the opposite on both counts.
    QCOMPARE(treeState(place.sections()) == before, !saveAnyway);
    QCOMPARE(window.isWindowModified(), !saveAnyway);
}

void TestEditorInUse::newSectionsGoIntoFoldersOfTheirOwnWithoutAnOpenFolder()
{
    TrainingPlace place;
    // No section is added in this test, so nothing else has created the folder that the first
    // dialog chooses.
    QVERIFY(QDir().mkpath(place.sections()));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    // With no folder open, one action shows two dialogs, first for the sections folder and then
    // for the new file. Both answers are queued in that order beforehand, and the pending count of
    // 0 afterwards proves that both were used.
    Drive::answerFileDialog(answerer, place.sections());
    Drive::answerFileDialog(answerer, QDir(place.sections()).filePath(QStringLiteral("Первый/Первый.kvs")));
    Drive::trigger(&window, "newSectionAction");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(window.sectionsFolder(), place.sections());
    // Saved before the next section is begun, so that no question about unsaved changes gets in
    // the way; the test expects no message box at all.
    Drive::trigger(&window, "saveAction");

    // One answer is enough this time, because the folder chosen before is still open.
    Drive::answerFileDialog(answerer, QDir(place.sections()).filePath(QStringLiteral("Второй/Второй.kvs")));
    Drive::trigger(&window, "newSectionAction");
    QCOMPARE(answerer.pending(), 0);
    Drive::trigger(&window, "saveAction");
    QVERIFY(answerer.boxes().isEmpty());

    // The list is ordered by name, so «Второй» stands above «Первый» although it was created
    // later.
    QCOMPARE(listTexts(&window, "sectionList"),
        QStringList({ QStringLiteral("Второй (%1)")
                          .arg(QDir::toNativeSeparators(QStringLiteral("Второй/Второй.kvs"))),
            QStringLiteral("Первый (%1)")
                .arg(QDir::toNativeSeparators(QStringLiteral("Первый/Первый.kvs"))) }));
    // Looks at the disk apart from the window's list: both sections must have been saved, each in
    // its own subfolder.
    QCOMPARE(Section::findAll(place.sections()).size(), 2);
}

QTEST_MAIN(TestEditorInUse)
#include "tst_editorinuse.moc"
