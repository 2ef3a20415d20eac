// Wall-time figures, each the median of alternating pairs (the measured step, then its floor):
//   praxel-bench-time save FOLDER      P4: the local save of an entered answer ÷ a bare write,
//                                      fdatasync and rename of the same bytes
//   praxel-bench-time archive FOLDER   P5: compress ÷ `zip -q -r` of the same folder
//   praxel-bench-time prepare-report FOLDER   a training folder with 10,000 solution files
//   praxel-bench-time read FOLDER      reads once every file that report reads of that training
//                                      (the report's floor; see readEveryFile)
// save and archive print: client milliseconds, floor milliseconds.
#include "archive.h"
#include "benchdata.h"
#include "group.h"
#include "kvkit.h"
#include "section.h"
#include "settings.h"
#include "sharedqueue.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

double elapsedMs(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool bareWrite(QString const& path, QByteArray const& bytes)
{
    QByteArray const target = QFile::encodeName(path);
    QByteArray const temporary = target + ".tmp";
    int const fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool const written
        = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fdatasync(fd) == 0;
    ::close(fd);
    return written && ::rename(temporary.constData(), target.constData()) == 0;
}

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void printPair(QList<double> const& client, QList<double> const& floor)
{
    std::printf("%.3f %.3f\n", BenchData::median(client), BenchData::median(floor));
}

// Enters an answer to each case of a 100-case section in turn; after each, the same bytes (the
// answer document and the solution file) are written bare into a folder beside them: the document
// as a new file, as the case's own is, the solution over the one before. The save is timed from
// the click until the form reports the answer stored locally; the whole click, which then goes on
// to the mentor's answer, is printed as a third figure. Work the client leaves to the event loop
// runs between the pairs, outside every figure, as it would before the next paint.
int save(QString const& folder)
{
    int const cases = 100;
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    QString const file = BenchData::makeSection(QStringLiteral("section"), QStringLiteral("Раздел"), cases);
    if (file.isEmpty() || !BenchData::writeSettings(folder, QString(), QString()))
        return 1;
    readSettings();
    SolutionRegistry::setCurrentUser(QStringLiteral("ivanov"));
    bool loaded = false;
    SolutionRegistry::startLoading(nullptr, [&loaded]() { loaded = true; });
    while (!loaded)
        SharedQueue::waitUntilIdle(100);
    Section section;
    section.filePath = QFileInfo(file).absoluteFilePath();
    TrainingForm form;
    if (!section.open() || !form.setSection(section))
        return 1;
    form.show();
    QApplication::processEvents();
    auto* stack = form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QDir const bareDir(QDir(folder).absoluteFilePath(QStringLiteral("bare")));
    QDir().mkpath(bareDir.path());
    QList<double> client;
    QList<double> floor;
    QList<double> wholeClick;
    QElapsedTimer timer;
    QObject::connect(&form, &TrainingForm::savedSolution, &form,
        [&client, &timer](Solution const&) { client.append(elapsedMs(timer)); });
    for (int index = 0; index < stack->count(); ++index) {
        QWidget* const page = stack->widget(index);
        if (QString::fromLatin1(page->metaObject()->className()) != QLatin1String("QuestionPage"))
            continue;
        stack->setCurrentWidget(page);
        page->findChild<QTextEdit*>(QStringLiteral("answerEdit"))
            ->setPlainText(QString::fromUtf8(BenchData::documentHtml(index)));
        QApplication::processEvents();
        int const saved = client.size();
        auto* const enterButton = page->findChild<QPushButton*>(QStringLiteral("enterButton"));
        timer.start();
        enterButton->click();
        wholeClick.append(elapsedMs(timer));
        if (client.size() != saved + 1)
            return 1;

        Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, section);
        QByteArray const document
            = readAll(solution.dir().absoluteFilePath(solution.answers.last().fileName));
        QByteArray const record = readAll(solution.dir().absoluteFilePath(solution.fileName));
        QString const documentName = QStringLiteral("answer%1.html").arg(index);
        timer.restart();
        if (!bareWrite(bareDir.absoluteFilePath(documentName), document)
            || !bareWrite(bareDir.absoluteFilePath(QStringLiteral("solution.kvsol")), record))
            return 1;
        floor.append(elapsedMs(timer));
        QApplication::processEvents();
    }
    std::printf("%.3f %.3f %.3f\n", BenchData::median(client), BenchData::median(floor),
        BenchData::median(wholeClick));
    return 0;
}

int archive(QString const& folder)
{
    QDir().mkpath(folder);
    QDir const dir(folder);
    QString const packed = dir.absoluteFilePath(QStringLiteral("packed"));
    if (BenchData::makeSection(packed, QStringLiteral("Раздел"), 100).isEmpty())
        return 1;
    KVKit::instance()->init();
    QList<double> client;
    QList<double> floor;
    for (int run = 0; run < 15; ++run) {
        QString const ours = dir.absoluteFilePath(QStringLiteral("ours.zip"));
        QString const theirs = dir.absoluteFilePath(QStringLiteral("plain.zip"));
        QFile::remove(ours);
        QFile::remove(theirs);
        QElapsedTimer timer;
        timer.start();
        if (!compress(packed, ours))
            return 1;
        client.append(elapsedMs(timer));
        QProcess zip;
        zip.setWorkingDirectory(packed);
        timer.restart();
        zip.start(QStringLiteral("zip"),
            { QStringLiteral("-q"), QStringLiteral("-r"), theirs, QStringLiteral(".") });
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
            return 1;
        floor.append(elapsedMs(timer));
    }
    printPair(client, floor);
    return 0;
}

// A training of 10 sections of 10 cases and 10 groups of 100 learners; each learner has a
// solution to every section in the shared folder (10,000 solution files), with documents.
int prepareReport(QString const& folder)
{
    QDir const dir(folder);
    QString const sections = dir.absoluteFilePath(QStringLiteral("sections"));
    QString const shared = dir.absoluteFilePath(QStringLiteral("share"));
    QString const groupsFile = dir.absoluteFilePath(QStringLiteral("Groups.json"));
    QList<Section> made;
    for (int i = 1; i <= 10; ++i) {
        Section section;
        section.filePath = BenchData::makeSection(
            QDir(sections).absoluteFilePath(QString::number(i)), QStringLiteral("Раздел %1").arg(i), 10);
        if (section.filePath.isEmpty() || !section.open())
            return 1;
        made.append(section);
    }
    QList<Group> groups;
    for (int g = 1; g <= 10; ++g) {
        Group group = Group::createGroup();
        group.name = QStringLiteral("Группа %1").arg(g);
        for (int l = 1; l <= 100; ++l) {
            int const learner = (g - 1) * 100 + l;
            QString const user = QStringLiteral("learner%1").arg(learner);
            group.userNames.insert(user);
            if (!BenchData::makeLearnerSolutions(shared, user, made, learner))
                return 1;
        }
        groups.append(group);
    }
    if (!Group::save(groups, groupsFile))
        return 1;
    return BenchData::writeSettingsWithGroups(folder, sections, shared, groupsFile) ? 0 : 1;
}

// What report reads of the training folder made by prepare-report, each file once: "Settings.json",
// the groups file, every section file (*.kvs) below "sections" and every solution file (*.kvsol)
// below "share". Not the documents: report reads them only for --html.
int readEveryFile(QString const& folder)
{
    QDir const dir(folder);
    qint64 total = readAll(dir.absoluteFilePath(QStringLiteral("Settings.json"))).size()
        + readAll(dir.absoluteFilePath(QStringLiteral("Groups.json"))).size();
    QPair<QString, QString> const kinds[] = {
        { QStringLiteral("sections"), QStringLiteral("*.kvs") },
        { QStringLiteral("share"), QStringLiteral("*.kvsol") },
    };
    for (auto const& kind : kinds) {
        QDirIterator files(
            dir.absoluteFilePath(kind.first), { kind.second }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            total += readAll(files.next()).size();
    }
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList const args = QApplication::arguments();
    QString const mode = args.value(1);
    QString const folder = QFileInfo(args.value(2)).absoluteFilePath();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: praxel-bench-time save|archive|prepare-report|read FOLDER\n");
        return 2;
    }
    if (mode == QLatin1String("save"))
        return save(folder);
    if (mode == QLatin1String("archive"))
        return archive(folder);
    if (mode == QLatin1String("prepare-report"))
        return prepareReport(folder);
    if (mode == QLatin1String("read"))
        return readEveryFile(folder);
    return 2;
}
