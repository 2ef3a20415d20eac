// The screenshots of the organiser's guide to the section editor: copies the demo's sections
// into "/tmp/Обучение/sections" (with one broken section file beside them), a folder whose path,
// shown in the window, says nothing about the machine it was taken on; starts the real editor
// window there at the size it opens at and drives its widgets as an organiser would, saving a
// picture at each screen. What the editor remembers goes to a temporary folder.
//
//   praxel-editor-tour <demo folder> <screenshot folder>
//
// Exits non-zero when a step cannot be done or a message box turns up.

#include "desktopfonts.h"
#include "documenteditor.h"
#include "editormemory.h"
#include "editorwindow.h"
#include "fileutils.h"
#include "reviewwindow.h"
#include "savefile.h"
#include "section.h"
#include "solution.h"
#include "training/classlistdialog.h"
#include "training/groupsdialog.h"
#include "training/trainingactions.h"
#include "training/trainingsettingsform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

namespace {

// A 1366 × 768 screen less a panel, as the README's window size names it.
QSize const screenSize(1366, 728);
QString const placePath = QStringLiteral("/tmp/Обучение");

// The tour's folder, removed again when the tour ends.
struct NeutralPlace {
    ~NeutralPlace()
    {
        if (made)
            QDir(placePath).removeRecursively();
    }
    bool made = false;
};

bool fail(QString const& what)
{
    QTextStream(stderr) << "editor tour: " << what << '\n';
    return false;
}

bool save(QWidget* widget, QString const& folder, QString const& name)
{
    QTest::qWait(200);
    QString const path = QDir(folder).absoluteFilePath(name);
    if (!widget->grab().save(path, "PNG", 0))
        return fail(QStringLiteral("cannot write ") + path);
    return true;
}

template <class T> T* child(QWidget* parent, char const* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// A class list as a spreadsheet saves it in windows-1251, one name that cannot be a folder.
QByteArray const classList
    = QTextCodec::codecForName("windows-1251")
          ->fromUnicode(QStringLiteral("Фамилия;Имя\r\nПетрова;Анна\r\nИва/нов;Пётр\r\n"
                                       "Соколов;Илья\r\nКузнецова;Мария\r\n"));

// "Новое обучение…" in a new folder: the settings form, the class list's preview and the groups
// editor with the group it made. Nothing is saved.
bool tourTrainingSetup(EditorWindow& window, QString const& place, QString const& out)
{
    QString const training = QDir(place).absoluteFilePath(QStringLiteral("Обучение 5Б"));
    QString const csv = QDir(place).absoluteFilePath(QStringLiteral("5Б.csv"));
    QFile file(csv);
    if (!QDir().mkpath(training) || !file.open(QIODevice::WriteOnly)
        || file.write(classList) != classList.size())
        return fail(QStringLiteral("cannot lay out the class list"));
    file.close();
    TrainingActions actions(
        &window, [&window](QString const& folder) { return window.openSectionsFolder(folder); });
    TrainingSettingsForm* const form = actions.newTraining(training);
    if (form == nullptr)
        return fail(QStringLiteral("no settings form"));
    auto* loginType = child<QComboBox>(form, "loginTypeCombo");
    loginType->setCurrentIndex(loginType->findText(QStringLiteral("Только из группы"), Qt::MatchStartsWith));
    if (!save(form, out, QStringLiteral("setup-settings.png")))
        return false;

    QTest::mouseClick(child<QPushButton>(form, "editGroupsButton"), Qt::LeftButton);
    auto* groups = form->findChild<GroupsDialog*>();
    if (groups == nullptr)
        return fail(QStringLiteral("no groups editor"));
    // The preview is modal: it is pictured and taken from a timer while the import waits on it.
    bool previewShot = false;
    QTimer previewWatch;
    QObject::connect(&previewWatch, &QTimer::timeout, [&]() {
        auto* preview = qobject_cast<ClassListDialog*>(QApplication::activeModalWidget());
        if (preview == nullptr || previewShot)
            return;
        previewShot = true;
        child<QLineEdit>(preview, "groupNameEdit")->setText(QStringLiteral("5 «Б»"));
        save(preview, out, QStringLiteral("setup-classlist.png"));
        preview->accept();
    });
    previewWatch.start(100);
    bool const imported = groups->importClassList(csv);
    previewWatch.stop();
    if (!imported || !previewShot)
        return fail(QStringLiteral("the class list was not imported"));
    if (!save(groups, out, QStringLiteral("setup-groups.png")))
        return false;
    groups->reject();
    form->reject();
    return true;
}

// Three learners' entered answers to the first case of the demo's first section, in the
// shared solutions folder of a copy of the demo training.
QStringList const learners { QStringLiteral("Смирнова Ольга"), QStringLiteral("Кузнецова Марина"),
    QStringLiteral("Попов Андрей") };
QStringList const learnersAnswers {
    QStringLiteral("Спокойно, но твёрдо останавливаю ссору: прошу Дениса поднять пенал, обоих — сесть на "
                   "свои места, а класс — убрать телефоны. После урока говорю с обоими."),
    QStringLiteral("Сразу выясняю, кто начал, и отправляю зачинщика к завучу, чтобы не сорвать проверочную."),
    QStringLiteral("Делаю паузу, называю мальчиков по имени и прошу сесть. Проверочную начинаю с пяти "
                   "минут спокойной работы, а разговор переношу на перемену."),
};

bool putAnswers(QString const& training)
{
    QList<Section> const sections = Section::findAll(QDir(training).filePath(QStringLiteral("sections")));
    if (sections.isEmpty())
        return fail(QStringLiteral("no demo section for the review"));
    Section const& section = sections.first();
    for (int i = 0; i < learners.size(); ++i) {
        Solution solution = Solution::createSolution(section);
        solution.userName = learners.at(i);
        solution.dirPath = QDir(training).filePath(QStringLiteral("shared/solutions/") + learners.at(i)
            + QLatin1Char('/') + QFileInfo(solution.fileName).baseName());
        Answer answer;
        answer.caseId = section.cases.first().id;
        answer.fileName = section.cases.first().answerFileName;
        answer.version = FinalVersion;
        QString const html = QStringLiteral("<html><body><p>%1</p></body></html>")
                                 .arg(learnersAnswers.at(i).toHtmlEscaped());
        solution.answers.append(answer);
        if (!QDir().mkpath(solution.dirPath)
            || !saveWhole(solution.dir().filePath(answer.fileName), html.toUtf8()) || !solution.save())
            return fail(QStringLiteral("cannot write the answers to review"));
    }
    return true;
}

// The review window over the three answers, the first one being reviewed.
bool tourReview(QString const& demo, QString const& place, QString const& out)
{
    QString const training = QDir(place).absoluteFilePath(QStringLiteral("Весенний курс"));
    if (!QDir().mkpath(training) || !copyDir(demo, training) || !putAnswers(training))
        return fail(QStringLiteral("cannot lay out the training to review"));
    ReviewWindow window;
    window.resize(1200, 760);
    if (!window.openTraining(QDir(training).filePath(QStringLiteral("Settings.json"))))
        return fail(QStringLiteral("the review window does not open"));
    window.show();
    if (!QTest::qWaitFor([&window]() { return !window.isLoading(); }, 30000))
        return fail(QStringLiteral("the review window does not fill"));
    auto* list = child<QListWidget>(&window, "answerList");
    if (list == nullptr || list->count() < learners.size())
        return fail(QStringLiteral("the answers to review are not listed"));
    // The list goes by name: Смирнова Ольга, whose answer the comment is about, comes last.
    list->setCurrentRow(learners.size() - 1);
    child<QLineEdit>(&window, "reviewerEdit")->setText(QStringLiteral("Иванова Мария Петровна"));
    QTest::mouseClick(child<QRadioButton>(&window, "verdictPassedRadio"), Qt::LeftButton);
    child<QPlainTextEdit>(&window, "commentEdit")
        ->setPlainText(QStringLiteral("Хорошо: вы остановили ссору, не повышая голоса, и сохранили урок. "
                                      "Не забудьте поговорить с обоими учениками после звонка."));
    if (!save(&window, out, QStringLiteral("review-by-case.png")))
        return false;
    // Leave without saving: the question about the unsaved comment is answered by discarding it.
    child<QRadioButton>(&window, "verdictNoneRadio")->setChecked(true);
    child<QPlainTextEdit>(&window, "commentEdit")->clear();
    return true;
}

bool tour(QString const& demo, QString const& out)
{
    QTemporaryDir memory;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, memory.path());
    // Someone's own folder of that name is never touched.
    if (QFileInfo::exists(placePath))
        return fail(placePath + QStringLiteral(" is there already"));
    NeutralPlace place;
    place.made = QDir().mkpath(placePath);
    QString const sections = QDir(placePath).absoluteFilePath(QStringLiteral("sections"));
    if (!place.made || !QDir().mkpath(sections)
        || !copyDir(QDir(demo).absoluteFilePath(QStringLiteral("sections")), sections))
        return fail(QStringLiteral("cannot copy the demo sections"));
    QFile broken(QDir(sections).absoluteFilePath(QStringLiteral("Черновик.kvs")));
    if (!broken.open(QIODevice::WriteOnly)
        || broken.write(
               "{\n    \"id\": \"{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}\"\n    \"name\": \"Черновик\"\n}\n")
            < 0)
        return fail(QStringLiteral("cannot write the broken section file"));
    broken.close();

    EditorWindow window;
    window.resize(defaultEditorWindowSize(screenSize));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.openSectionsFolder(sections))
        return fail(QStringLiteral("cannot open the sections folder"));
    auto* list = child<QListWidget>(&window, "sectionList");
    if (list->count() == 0)
        return fail(QStringLiteral("no demo section found"));
    list->setCurrentRow(0);
    child<QListWidget>(&window, "caseList")->setCurrentRow(0);
    if (!save(&window, out, QStringLiteral("editor-section.png")))
        return false;

    child<QTabWidget>(&window, "documentTabs")->setCurrentIndex(1);
    if (!save(&window, out, QStringLiteral("editor-answer.png")))
        return false;

    child<QTabWidget>(&window, "documentTabs")->setCurrentIndex(0);
    window.findChild<QAction*>(QStringLiteral("previewAction"))->trigger();
    auto* preview = window.findChild<QDialog*>(QStringLiteral("PreviewDialog"));
    if (preview == nullptr)
        return fail(QStringLiteral("no preview"));
    preview->resize(760, 600);
    if (!save(preview, out, QStringLiteral("editor-preview.png")))
        return false;
    preview->close();
    // Leave without the question about unsaved changes: the tour changed nothing.
    return tourTrainingSetup(window, placePath, out) && tourReview(demo, placePath, out);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: praxel-editor-tour <demo folder> <screenshot folder>")) ? 0 : 2;
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
    // A message box would mean a step went wrong; it is closed and the tour fails.
    bool boxShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&boxShown]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxShown = true;
            fail(QStringLiteral("a message box: ") + box->text());
            box->reject();
        }
    });
    watch.start(100);
    bool const done = tour(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return done && !boxShown ? 0 : 1;
}
