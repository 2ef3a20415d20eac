// The screenshots of the user guide: lays out a copy of the demo training in a temporary working
// folder, starts the real main window there and drives its widgets as a learner would, saving a
// picture of the window at each screen.
//
//   praxel-tour <demo folder> <screenshot folder> shared|local|feedback
//
// shared: the demo's Settings.json (a name chosen from a group, the shared solutions folder);
// local: its Settings-local.json (a typed surname and first name, answers kept locally);
// feedback: the shared folder holding a finished section with the mentor's feedback on it.
// Exits non-zero when a step cannot be done or a message box turns up.

#include "answersprint.h"
#include "desktopfonts.h"
#include "feedback.h"
#include "fileutils.h"
#include "mainwindow.h"
#include "section.h"
#include "settings.h"
#include "typetext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

namespace {

QSize const windowSize(1100, 700);
int const timeoutMs = 10000;

QString const firstConflictAnswer = QStringLiteral(
    "Спокойно, но твёрдо останавливаю ссору: прошу Дениса поднять пенал, обоих — сесть на свои "
    "места, а класс — убрать телефоны. Обещаю разобраться после урока и даю классу минуту, чтобы "
    "успокоиться; проверочную провожу, как запланировано.");
QStringList const conflictAnswers {
    QStringLiteral("Предлагаю обсудить оценку после урока, один на один, и показываю критерии, по "
                   "которым она выставлена."),
    QStringLiteral("Сразу останавливаю насмешки, поддерживаю ученицу и отдельно говорю с зачинщиками."),
    QStringLiteral("Не спорю при классе: предлагаю убрать телефон в рюкзак или положить его на мой "
                   "стол до конца урока."),
};
// A misspelt word for the spell checker to underline; the tour types the real answer after.
QString const misspeltAnswer = QStringLiteral(
    "Сначала поговорю с учиником наедине и выясню, что ему трудно. Потом вместе составим план.");
// The mentor's feedback on the first two answers of the finished section, as sent.
QList<QPair<Verdict, QString>> const mentorsFeedback {
    { Verdict::Passed,
        QStringLiteral("Хорошо: вы остановили ссору, не повышая голоса, и сохранили урок. Не забудьте "
                       "поговорить с обоими учениками после звонка — это половина дела.") },
    { Verdict::NotPassed,
        QStringLiteral("Критерии — верный шаг, но ученица просила о другом: выслушайте её до того, как "
                       "объяснять оценку. Попробуйте ответить ещё раз на консультации.") },
};
QString const parentsAnswer = QStringLiteral("Приглашаю маму присесть и выслушиваю её, не перебивая.");
QStringList const behindAnswers {
    QStringLiteral("Вместе с учеником составляю план: что упущено, когда консультации, когда проверка."),
    QStringLiteral("Говорю с ним наедине, без упрёков, и договариваемся о небольшой цели на неделю."),
    QStringLiteral("Выясняю, что в нашей программе для него ново, и прошу одноклассника помочь ему "
                   "освоиться."),
};

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool fail(QString const& what)
{
    err() << "tour: " << what << Qt::endl;
    return false;
}

bool waitFor(std::function<bool()> const& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The widget of that name that the user sees; pages and tabs not shown hold namesakes.
template <typename T> T* shown(QWidget* root, QString const& name)
{
    for (T* widget : root->findChildren<T*>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A message box would hold the tour inside the click that raised it; none belongs in the tour,
// so each one is noted and closed.
class BoxCloser : public QObject {
public:
    BoxCloser()
    {
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [this] { closeShownBox(); });
        timer.start();
    }
    QStringList const& seen() const { return boxes; }

private:
    void closeShownBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
        fail(QStringLiteral("message box ") + boxes.last());
        if (box->escapeButton() != nullptr)
            box->escapeButton()->click();
        else
            box->reject();
    }

    QTimer timer;
    QStringList boxes;
};

class Tour {
public:
    Tour(QString const& demoFolder, QString const& screenshotFolder)
        : demo(demoFolder)
        , screenshots(screenshotFolder)
    {
    }
    ~Tour()
    {
        window.reset();
        QDir::setCurrent(previousFolder);
    }

    // Group login, the list, a section answered case by case up to its total page with the
    // transfer done, then a second section begun, for the list's three states.
    bool withSharedFolder()
    {
        return start(QStringLiteral("Settings.json")) && logInFromGroup() && shoot(QStringLiteral("sections"))
            && walkThroughConflictSection() && beginParentsSection()
            && shootSectionsList(QStringLiteral("sections-progress")) && finish();
    }

    // Typed names, and a section answered up to its total page with the archive offer.
    bool withLocalAnswers()
    {
        return start(QStringLiteral("Settings-local.json"))
            && logInByName(QStringLiteral("Петрова"), QStringLiteral("Анна"))
            && openSection(QStringLiteral("Ученик отстаёт")) && click(QStringLiteral("startButton"))
            && showSpelling() && answerCases(behindAnswers)
            && waitForShown(QStringLiteral("createArchiveWidget")) && shoot(QStringLiteral("total-archive"))
            && saveAnswersPdf(QStringLiteral("Ученик отстаёт")) && finish();
    }

    // A section finished earlier (on another computer) whose answers the mentor has reviewed:
    // the list marks it, and the mentor's answer page shows the feedback.
    bool withFeedback()
    {
        return start(QStringLiteral("Settings.json"))
            && putReviewedSection(QStringLiteral("Конфликт в классе")) && logInFromGroup(false)
            && waitForShown(QStringLiteral("feedbackLabel")) && shoot(QStringLiteral("sections-feedback"))
            && openSection(QStringLiteral("Конфликт в классе")) && shoot(QStringLiteral("total-feedback"))
            && showMentorAnswerOfCase(0) && waitForShown(QStringLiteral("feedbackBox"))
            && shoot(QStringLiteral("mentor-feedback")) && finish();
    }

    QStringList const& boxesSeen() const { return boxCloser.seen(); }

private:
    // Shows the main window in a copy of the demo whose Settings.json is `settingsFile`.
    bool start(QString const& settingsFile)
    {
        if (!layOutDemo(settingsFile))
            return fail(QStringLiteral("cannot lay out the demo with ") + settingsFile);
        QDir::setCurrent(work.path());
        window = std::make_unique<MainWindow>();
        window->resize(windowSize);
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) || fail(QStringLiteral("the window is not shown"));
    }

    // As the guide tells an organiser to: a copy of the demo folder, and for other settings
    // `cp Settings-local.json Settings.json`.
    bool layOutDemo(QString const& settingsFile)
    {
        if (!work.isValid() || !copyDir(demo.path(), work.path()))
            return false;
        QString const settings = QDir(work.path()).filePath(QStringLiteral("Settings.json"));
        if (settingsFile == QStringLiteral("Settings.json"))
            return true;
        return QFile::remove(settings) && QFile::copy(QDir(work.path()).filePath(settingsFile), settings);
    }

    // The instruction, the first case step by step, the others in a row, and the total page.
    bool walkThroughConflictSection()
    {
        return openSection(QStringLiteral("Конфликт в классе")) && shoot(QStringLiteral("instruction"))
            && click(QStringLiteral("startButton")) && answerFirstCaseStepByStep()
            && answerCases(conflictAnswers) && waitForShown(QStringLiteral("successWidget"))
            && shoot(QStringLiteral("total-transfer"));
    }

    bool beginParentsSection()
    {
        return showSectionsTab() && openSection(QStringLiteral("Разговор с родителями"))
            && click(QStringLiteral("startButton")) && typeAnswer(parentsAnswer)
            && click(QStringLiteral("enterButton")) && waitForShown(QStringLiteral("nextButton"))
            && showSectionsTab();
    }

    bool logInFromGroup(bool shootLogin = true)
    {
        return choose(QStringLiteral("groupNameComboBox"), QStringLiteral("Начальная школа"))
            && choose(QStringLiteral("userNameComboBox"), learner)
            && (!shootLogin || shoot(QStringLiteral("login-group"))) && enter();
    }

    // The learner's entered answers to every case of the section in the shared folder, and the
    // mentor's feedback file beside them, as the organiser's "Отправить отзывы" writes it.
    bool putReviewedSection(QString const& sectionName)
    {
        QList<Section> const sections = Section::findAll(settings().sectionsPath);
        auto const found = std::find_if(sections.cbegin(), sections.cend(),
            [&sectionName](Section const& section) { return section.name == sectionName; });
        if (found == sections.cend())
            return fail(QStringLiteral("no section ") + sectionName);
        Solution solution = Solution::createSolution(*found);
        solution.userName = learner;
        solution.dirPath = QDir(userFolderIn(settings().solutionsPath, learner))
                               .filePath(QFileInfo(solution.fileName).baseName());
        QStringList const texts = QStringList { firstConflictAnswer } + conflictAnswers;
        if (!QDir().mkpath(solution.dirPath))
            return fail(QStringLiteral("cannot make ") + solution.dirPath);
        for (int i = 0; i < found->cases.size(); ++i) {
            Answer answer;
            answer.caseId = found->cases.at(i).id;
            answer.fileName = found->cases.at(i).answerFileName;
            answer.version = FinalVersion;
            QString const html
                = QStringLiteral("<html><body><p>%1</p></body></html>").arg(texts.value(i).toHtmlEscaped());
            if (!saveWhole(solution.dir().filePath(answer.fileName), html.toUtf8()))
                return fail(QStringLiteral("cannot write an answer"));
            solution.answers.append(answer);
        }
        if (!solution.save().ok())
            return fail(QStringLiteral("cannot write the shared solution"));
        Feedback feedback = Feedback::createFor(solution);
        for (int i = 0; i < mentorsFeedback.size() && i < solution.answers.size(); ++i) {
            FeedbackEntry entry;
            entry.answer = identityOf(solution.dir(), solution.answers.at(i));
            entry.verdict = mentorsFeedback.at(i).first;
            entry.comment = mentorsFeedback.at(i).second;
            entry.time = QStringLiteral("2026-12-14T10:42:00Z");
            entry.reviewerName = QStringLiteral("Иванова Мария Петровна");
            feedback.entries.append(entry);
        }
        return feedback.save().ok() || fail(QStringLiteral("cannot write the feedback"));
    }

    // The list holds the instruction first, then the cases.
    bool showMentorAnswerOfCase(int index)
    {
        auto* cases = shown<QListWidget>(window.get(), QStringLiteral("listWidget"));
        if (cases == nullptr || cases->count() <= index + 1)
            return fail(QStringLiteral("no case list"));
        QListWidgetItem* const item = cases->item(index + 1);
        QTest::mouseClick(
            cases->viewport(), Qt::LeftButton, Qt::NoModifier, cases->visualItemRect(item).center());
        return click(QStringLiteral("toMentorAnswerButton"));
    }

    bool logInByName(QString const& surname, QString const& firstName)
    {
        if (!waitForShown(QStringLiteral("surnameEdit")))
            return false;
        typeText(shown<QLineEdit>(window.get(), QStringLiteral("surnameEdit")), surname);
        typeText(shown<QLineEdit>(window.get(), QStringLiteral("firstNameEdit")), firstName);
        return shoot(QStringLiteral("login-name")) && enter();
    }

    // The login makes the window fill the screen; the pictures keep the size of the others.
    bool enter()
    {
        if (!click(QStringLiteral("enterButton")) || !waitForShown(QStringLiteral("greetingsLabel")))
            return false;
        window->showNormal();
        window->resize(windowSize);
        return true;
    }

    bool choose(QString const& comboName, QString const& text)
    {
        QComboBox* combo = nullptr;
        if (!waitFor([&] {
                combo = shown<QComboBox>(window.get(), comboName);
                return combo != nullptr && combo->isEnabled() && combo->findText(text) > 0;
            }))
            return fail(QStringLiteral("no \"%1\" in %2").arg(text, comboName));
        while (combo->currentText() != text && combo->currentIndex() < combo->count() - 1)
            QTest::keyClick(combo, Qt::Key_Down);
        return combo->currentText() == text || fail(QStringLiteral("cannot choose ") + text);
    }

    bool click(QString const& buttonName)
    {
        QAbstractButton* button = nullptr;
        if (!waitFor([&] {
                button = shown<QAbstractButton>(window.get(), buttonName);
                return button != nullptr && button->isEnabled();
            }))
            return fail(QStringLiteral("no button ") + buttonName + QStringLiteral(" to press"));
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    bool waitForShown(QString const& widgetName)
    {
        return waitFor([&] { return shown<QWidget>(window.get(), widgetName) != nullptr; })
            || fail(QStringLiteral("%1 is not shown").arg(widgetName));
    }

    bool openSection(QString const& name)
    {
        QString const title = QStringLiteral("Раздел \"%1\"").arg(name);
        QAbstractButton* button = nullptr;
        for (QGroupBox* entry : window->findChildren<QGroupBox*>(QStringLiteral("groupBox"))) {
            if (entry->title() == title)
                button = entry->findChild<QAbstractButton*>(QStringLiteral("enterButton"));
        }
        if (button == nullptr)
            return fail(QStringLiteral("no entry for ") + title);
        QTest::mouseClick(button, Qt::LeftButton);
        return waitFor([&] {
            auto* heading = shown<QLabel>(window.get(), QStringLiteral("titleLabel"));
            return heading != nullptr && heading->text() == title;
        }) || fail(QStringLiteral("the section does not open: ") + name);
    }

    bool showSectionsTab()
    {
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        QTabBar* const bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        return waitForShown(QStringLiteral("greetingsLabel"));
    }

    // The question page shares its height evenly between the question and the answer; the
    // learner drags the handle down to read the question below its picture.
    // The question with a typed answer, the mentor's answer, the question again with the answer
    // locked, and on with "Далее".
    bool answerFirstCaseStepByStep()
    {
        return giveQuestionMoreRoom() && typeAnswer(firstConflictAnswer) && shoot(QStringLiteral("question"))
            && click(QStringLiteral("enterButton")) && shoot(QStringLiteral("mentor-answer"))
            && click(QStringLiteral("backButton")) && shoot(QStringLiteral("question-answered"))
            && click(QStringLiteral("toMentorAnswerButton")) && click(QStringLiteral("nextButton"));
    }

    bool giveQuestionMoreRoom()
    {
        QSplitter* splitter = nullptr;
        for (QSplitter* candidate : window->findChildren<QSplitter*>(QStringLiteral("splitter"))) {
            if (candidate->isVisible() && candidate->orientation() == Qt::Vertical)
                splitter = candidate;
        }
        if (splitter == nullptr)
            return fail(QStringLiteral("the question page has no splitter"));
        QSplitterHandle* const handle = splitter->handle(1);
        QPoint const from = handle->rect().center();
        QPoint const to = from + QPoint(0, 150);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        // QTest::mouseMove carries no pressed button, which the handle needs to follow.
        QMouseEvent move(
            QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        return true;
    }

    // A typed answer with misspelt words underlined, then cleared for the real one.
    bool showSpelling()
    {
        if (!typeAnswer(misspeltAnswer) || !shoot(QStringLiteral("question-spelling")))
            return false;
        shown<QTextEdit>(window.get(), QStringLiteral("answerEdit"))->clear();
        return true;
    }

    // The learner's answers as "Сохранить в PDF…" writes them; scripts/screenshots makes a
    // picture of the first page and removes the file.
    bool saveAnswersPdf(QString const& sectionName)
    {
        for (Section const& section : Section::findAll(settings().sectionsPath)) {
            if (section.name != sectionName)
                continue;
            std::unique_ptr<QTextDocument> const document = AnswersPrint::makeDocument(section);
            QString const path = screenshots.filePath(QStringLiteral("answers.pdf"));
            return AnswersPrint::writePdf(document.get(), path, section.name)
                || fail(QStringLiteral("cannot write ") + path);
        }
        return fail(QStringLiteral("no section ") + sectionName);
    }

    bool typeAnswer(QString const& text)
    {
        if (!waitForShown(QStringLiteral("answerEdit")))
            return false;
        typeText(shown<QTextEdit>(window.get(), QStringLiteral("answerEdit")), text);
        return true;
    }

    // Answers the shown case and the ones after it, going on with "Далее" each time.
    bool answerCases(QStringList const& answers)
    {
        for (QString const& answer : answers) {
            if (!typeAnswer(answer) || !click(QStringLiteral("enterButton"))
                || !click(QStringLiteral("nextButton")))
                return false;
        }
        return true;
    }

    bool shoot(QString const& name) { return save(window.get(), name); }

    // The whole column of entries, which the window shows only in part.
    bool shootSectionsList(QString const& name)
    {
        return save(window->findChild<QWidget*>(QStringLiteral("sectionsList")), name);
    }

    bool save(QWidget* widget, QString const& name)
    {
        QTest::qWait(300);
        QString const path = screenshots.filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path, "PNG", 0))
            return fail(QStringLiteral("cannot save ") + path);
        err() << "tour: " << path << Qt::endl;
        return true;
    }

    bool finish()
    {
        window->close();
        return waitFor([&] { return !window->isVisible(); }) || fail(QStringLiteral("the window stays open"));
    }

    QString const learner = QStringLiteral("Смирнова Ольга");
    QDir const demo;
    QDir const screenshots;
    QTemporaryDir work;
    QString const previousFolder = QDir::currentPath();
    BoxCloser boxCloser;
    std::unique_ptr<MainWindow> window;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList const arguments = application.arguments();
    QString const mode = arguments.value(3);
    QStringList const modes { QStringLiteral("shared"), QStringLiteral("local"), QStringLiteral("feedback") };
    if (arguments.size() != 4 || !modes.contains(mode)) {
        fail(QStringLiteral("usage: praxel-tour <demo folder> <screenshot folder> shared|local|feedback"));
        return 2;
    }
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);

    Tour tour(QDir(arguments.at(1)).absolutePath(), QDir(arguments.at(2)).absolutePath());
    bool const done = mode == QStringLiteral("shared") ? tour.withSharedFolder()
        : mode == QStringLiteral("local")              ? tour.withLocalAnswers()
                                                       : tour.withFeedback();
    return done && tour.boxesSeen().isEmpty() ? 0 : 1;
}
