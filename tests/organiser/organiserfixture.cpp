/*
 * Sets up a training folder on disk and runs the organiser's tool for tests. TrainingFixture
 * starts with settings, the shared folder and a groups file; a test then adds a section and hands
 * the returned Section and its cases to addSolution, so that the answers refer to cases that
 * exist. The run functions gather exit code, output and errors into one ToolRun for comparison.
 */
#include "organiserfixture.h"

#include "group.h"
#include "jsonfile.h"
#include "testfiles.h"
#include "trainingsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

QStringList ToolRun::lines() const
{
    // Only one final line end is dropped, so "a\nb\n" gives two lines and a blank last line stays
    // visible. Empty output gives a list with one empty string, not an empty list.
    QString text = output;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

namespace {

// A Windows program's standard streams are in text mode, which ends each line with "\r\n".
QString withUnixLineEnds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

ToolRun runOrganiser(QStringList const& arguments, QString const& workingFolder)
{
    return runOrganiserThrough(QString(), QStringList(), arguments, workingFolder);
}

ToolRun runOrganiserThrough(QString const& launcher, QStringList const& launcherArguments,
    QStringList const& arguments, QString const& workingFolder)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    QString const tool = QStringLiteral(KVK_ORGANISER);
    // Arguments go to the program as a list and not through a shell, so spaces and quotes in them
    // need no escaping.
    if (launcher.isEmpty())
        process.start(tool, arguments);
    else
        process.start(launcher, launcherArguments + QStringList { tool } + arguments);
    ToolRun run;
    // A failed start, a timeout and a crash all come out the same way: exit code -1 and both texts
    // empty, even if the tool had written something.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = withUnixLineEnds(QString::fromUtf8(process.readAllStandardOutput()));
    run.errors = withUnixLineEnds(QString::fromUtf8(process.readAllStandardError()));
    return run;
}

QByteArray htmlDocument(QString const& text)
{
    return (QStringLiteral("<!DOCTYPE HTML><html><head><meta name=\"qrichtext\" content=\"1\" />"
                           "<style type=\"text/css\">p { margin: 0; }</style></head><body><p>")
        + text.toHtmlEscaped() + QStringLiteral("</p></body></html>"))
        .toUtf8();
}

TrainingFixture::TrainingFixture()
{
    writeSettings();
}

TrainingFixture::~TrainingFixture()
{
#ifdef Q_OS_WIN
    // Under Wine a finished tool keeps its working folder, this one, for some milliseconds more,
    // and a folder in use cannot be removed: try again briefly before the temporary folder does.
    for (int attempt = 0; attempt < 100 && !QDir(path()).removeRecursively(); ++attempt)
        QThread::msleep(10);
#endif
}

void TrainingFixture::writeSettings(bool withSharedFolder, bool withGroups)
{
    TrainingSettings settings(filePath(QStringLiteral("Settings.json")));
    settings.sectionsPath = QStringLiteral("sections");
    settings.solutionsPath = withSharedFolder ? QStringLiteral("shared/solutions") : QString();
    settings.groupsPath = withGroups ? QStringLiteral("shared/Groups.json") : QString();
    settings.loginType = withGroups ? OnlyFromGroup : FirstNameAndSurname;
    // QVERIFY leaves only this method, so after a failed write the folders are not made, while the
    // calling test or constructor goes on.
    QVERIFY(settings.write());
    QDir().mkpath(filePath(QStringLiteral("sections")));
    if (withSharedFolder)
        QDir().mkpath(sharedPath());
    // An existing groups file is kept, so a test can write its groups first and change the
    // settings later.
    if (withGroups && !QFileInfo::exists(filePath(QStringLiteral("shared/Groups.json"))))
        writeGroups({});
}

Section TrainingFixture::addSection(
    QString const& folderName, QString const& name, QStringList const& caseNames)
{
    QString const folder = filePath(QStringLiteral("sections/") + folderName);
    QDir().mkpath(folder);
    Section section = Section::createSection(folder + QLatin1Char('/') + folderName + QStringLiteral(".kvs"));
    section.name = name;
    for (QString const& caseName : caseNames) {
        // The prefix is asked for again in each round, after the previous case was appended, so
        // the section already holds the earlier cases. Both document names are built from it.
        QString const prefix = section.nextCaseFilePrefix();
        Case c = Case::createCase();
        c.name = caseName;
        c.questionFileName = Case::makeQuestionFileName(prefix);
        c.answerFileName = Case::makeAnswerFileName(prefix);
        writeFile(folder + QLatin1Char('/') + c.questionFileName,
            htmlDocument(QStringLiteral("Вопрос: ") + caseName));
        writeFile(folder + QLatin1Char('/') + c.answerFileName,
            htmlDocument(QStringLiteral("Наставник: ") + caseName));
        section.cases.append(c);
    }
    section.save();
    return section;
}

void TrainingFixture::writeGroups(QList<QPair<QString, QStringList>> const& groups)
{
    QList<Group> records;
    for (auto const& entry : groups) {
        Group group = Group::createGroup();
        group.name = entry.first;
        for (QString const& userName : entry.second)
            group.userNames.insert(userName);
        records.append(group);
    }
    QDir().mkpath(filePath(QStringLiteral("shared")));
    Group::save(records, filePath(QStringLiteral("shared/Groups.json")));
}

Solution TrainingFixture::addSolution(QString const& root, QString const& userName, Section const& section,
    QList<QPair<Case, QPair<int, QString>>> const& answers)
{
    Solution solution = Solution::createSolution(section);
    solution.userName = userName;
    // For the section file "s1.kvs" and the user "ann" this gives root/ann/s1. baseName() stops at
    // the first dot, so "a.b.kvs" would give "a".
    solution.dirPath
        = root + QLatin1Char('/') + userName + QLatin1Char('/') + QFileInfo(section.filePath).baseName();
    QDir().mkpath(solution.dirPath);
    for (auto const& entry : answers) {
        // This is a reference, not a copy, so the version set through it is in the solution by the
        // time of save(). It is not used past this round, when another answer is added.
        Answer& answer = solution.addAnswer(entry.first);
        answer.version = entry.second.first;
        writeFile(solution.dir().absoluteFilePath(answer.fileName), htmlDocument(entry.second.second));
    }
    solution.save();
    return solution;
}
