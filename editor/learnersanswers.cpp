#include "learnersanswers.h"

#include "trainingsettings.h"

#include <QAtomicInt>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <memory>
#include <thread>

namespace {

// A training folder lies a step or two above its sections folder, rarely more.
int const levelsLookedUp = 3;

QString samePath(QString const& path)
{
    QString const canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The solutions folder that the settings file names when it names `sectionsFolder` as its
// sections folder; empty otherwise. Relative paths count from the settings file's folder, where
// the client runs.
QString solutionsNamedBy(QString const& settingsFile, QString const& sectionsFolder)
{
    if (!QFileInfo(settingsFile).isFile())
        return QString();
    TrainingSettings settings(settingsFile);
    if (!settings.readWithoutFolderCheck() || settings.sectionsPath.isEmpty()
        || settings.solutionsPath.isEmpty())
        return QString();
    QDir const training = QFileInfo(settingsFile).absoluteDir();
    if (samePath(training.absoluteFilePath(settings.sectionsPath)) != samePath(sectionsFolder))
        return QString();
    return QDir::cleanPath(training.absoluteFilePath(settings.solutionsPath));
}

} // namespace

namespace {

QAtomicInt readsRunning;

// What the reading thread found, handed over under the lock; the thread may outlive the wait.
struct Reading {
    QMutex mutex;
    bool done = false;
    bool isFolder = false;
    ProgressTable table;
};

} // namespace

LearnersAnswers LearnersAnswers::read(QString const& solutionsFolder, int timeoutMs)
{
    LearnersAnswers answers;
    if (solutionsFolder.isEmpty())
        return answers;
    auto const reading = std::make_shared<Reading>();
    readsRunning.ref();
    // Detached, not pooled: a thread pool would wait for a hanging read when the program ends.
    std::thread([reading, solutionsFolder]() {
        ProgressTable table;
        bool const isFolder = QFileInfo(solutionsFolder).isDir();
        if (isFolder)
            table.addFolder(solutionsFolder);
        QMutexLocker const lock(&reading->mutex);
        reading->table = std::move(table);
        reading->isFolder = isFolder;
        reading->done = true;
        readsRunning.deref();
    }).detach();

    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&reading, &wait]() {
        QMutexLocker const lock(&reading->mutex);
        if (reading->done)
            wait.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);

    QMutexLocker const lock(&reading->mutex);
    if (!reading->done || !reading->isFolder)
        return answers;
    answers.m_folder = solutionsFolder;
    answers.m_table = std::move(reading->table);
    return answers;
}

int LearnersAnswers::runningReads()
{
    return readsRunning.loadAcquire();
}

QStringList LearnersAnswers::learnersOf(Section const& section) const
{
    // The name the client gives the section's solution file.
    QString const solutionName = Solution::createSolution(section).fileName;
    QStringList learners;
    for (LearnerWork const& work : m_table.works()) {
        if (work.sectionId != section.id || work.answers.answers.isEmpty()
            || learners.contains(work.userName))
            continue;
        for (QString const& file : work.solutionFiles) {
            if (QFileInfo(file).fileName().compare(solutionName, Qt::CaseInsensitive) == 0) {
                learners.append(work.userName);
                break;
            }
        }
    }
    learners.sort();
    return learners;
}

QString solutionsFolderFor(QString const& sectionsFolder, QString const& settingsFile)
{
    if (sectionsFolder.isEmpty())
        return QString();
    if (!settingsFile.isEmpty()) {
        QString const named = solutionsNamedBy(settingsFile, sectionsFolder);
        if (!named.isEmpty())
            return named;
    }
    QDir folder(sectionsFolder);
    for (int level = 0; level < levelsLookedUp && folder.cdUp(); ++level) {
        QString const found
            = solutionsNamedBy(folder.absoluteFilePath(QStringLiteral("Settings.json")), sectionsFolder);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
