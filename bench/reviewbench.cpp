// The mentor's review window, in wall time, each figure the median of alternating pairs:
//   praxel-bench-review prepare FOLDER   a training of one section whose first case 500 learners
//                                        answered and entered, each answer reviewed in the store
//   praxel-bench-review time FOLDER      prints: milliseconds to open the window on the view by
//                                        case over those answers, milliseconds to read each
//                                        learner's solution file and answer document once (the
//                                        floor), milliseconds to save one comment
#include "benchdata.h"
#include "boundedfile.h"
#include "reviewstore.h"
#include "reviewwindow.h"
#include "section.h"
#include "solution.h"
#include "training.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>

namespace {

constexpr int learners = 500;
constexpr int pairs = 7;

QString const sectionName = QStringLiteral("Раздел");

double elapsedMs(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QString userName(int index)
{
    return QStringLiteral("Ученик %1").arg(index, 3, 10, QLatin1Char('0'));
}

int prepare(QString const& folder)
{
    QDir const root(folder);
    QString const sectionFile
        = BenchData::makeSection(root.absoluteFilePath(QStringLiteral("sections")), sectionName, 3);
    if (sectionFile.isEmpty()
        || !BenchData::writeSettings(folder, QStringLiteral("sections"), QStringLiteral("shared")))
        return 1;
    Section section;
    section.filePath = sectionFile;
    if (!section.open())
        return 1;
    ReviewStore store(ReviewStore::defaultFolder(root.absolutePath()));
    for (int i = 0; i < learners; ++i) {
        Solution solution = Solution::createSolution(section);
        solution.userName = userName(i);
        solution.dirPath = root.absoluteFilePath(
            QStringLiteral("shared/") + solution.userName + QLatin1Char('/') + sectionName);
        QDir().mkpath(solution.dirPath);
        Answer& answer = solution.addAnswer(section.cases.first());
        answer.markAsFinal();
        Answer const entered = answer;
        if (!saveWhole(solution.dir().absoluteFilePath(entered.fileName), BenchData::documentHtml(i)).ok()
            || !solution.save().ok())
            return 1;
        store.setReview(solution.userName, section.id, identityOf(solution.dir(), entered), Verdict::Passed,
            QStringLiteral("Хорошо, но опишите шаги подробнее (%1).").arg(i), QStringLiteral("Наставник"));
    }
    return store.save().ok() ? 0 : 1;
}

// What the view needs at the least: every learner's solution file and answer document, read once.
qint64 readEveryAnswer(QString const& folder)
{
    qint64 total = 0;
    Section section;
    section.filePath
        = QDir(folder).absoluteFilePath(QStringLiteral("sections/") + sectionName + QStringLiteral(".kvs"));
    section.open();
    QString const answerName = Answer::createAnswer(section.cases.first()).fileName;
    for (int i = 0; i < learners; ++i) {
        QDir const dir(QDir(folder).absoluteFilePath(
            QStringLiteral("shared/") + userName(i) + QLatin1Char('/') + sectionName));
        total += readFileInside(dir, sectionName + QStringLiteral(".kvsol"), MaxDocumentFileSize).size();
        total += readFileInside(dir, answerName, MaxDocumentFileSize).size();
    }
    return total;
}

// The window reads the training on a thread of its own and fills once it has.
bool openAndWait(ReviewWindow& window, QString const& settings)
{
    if (!window.openTraining(settings))
        return false;
    while (window.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

int time(QString const& folder)
{
    QString const settings = QDir(folder).absoluteFilePath(QStringLiteral("Settings.json"));
    // Warm: the files' first reads and Qt's first widgets are not part of opening.
    {
        ReviewWindow warm;
        if (!openAndWait(warm, settings) || warm.shownItems().size() != learners)
            return 1;
        readEveryAnswer(folder);
    }
    QList<double> opening;
    QList<double> floor;
    QList<double> saving;
    QElapsedTimer timer;
    for (int i = 0; i < pairs; ++i) {
        timer.start();
        {
            ReviewWindow window;
            if (!openAndWait(window, settings))
                return 1;
            opening.append(elapsedMs(timer));
            ReviewItem const item = window.shownItems().at(i);
            timer.start();
            if (!window.board()
                     .saveReview(item, Verdict::NotPassed, QStringLiteral("Другой комментарий %1").arg(i))
                     .ok())
                return 1;
            saving.append(elapsedMs(timer));
        }
        timer.start();
        if (readEveryAnswer(folder) == 0)
            return 1;
        floor.append(elapsedMs(timer));
    }
    std::printf(
        "%.3f %.3f %.3f\n", BenchData::median(opening), BenchData::median(floor), BenchData::median(saving));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList const args = QApplication::arguments();
    QString const mode = args.value(1);
    QString const folder = args.value(2);
    if (mode == QLatin1String("prepare") && !folder.isEmpty())
        return prepare(folder);
    if (mode == QLatin1String("time") && !folder.isEmpty())
        return time(folder);
    std::fprintf(stderr, "usage: praxel-bench-review prepare|time FOLDER\n");
    return 2;
}
