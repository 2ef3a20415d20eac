// The login synchronisation, and its floor: the least a sync can do on the shared folder (one look
// at it, each folder listed once, each solution file read once, each changed solution file and
// its new documents written once, atomically). scripts/bench counts the file-system operations
// on the shared folder of each with strace.
//   praxel-bench-sync prepare FOLDER   settings, 200 solutions shared, the same locally, 10 changed
//   praxel-bench-sync client           the client's login sync, from the working folder
//   praxel-bench-sync floor
#include "benchdata.h"
#include "settings.h"
#include "sharedqueue.h"
#include "solutionregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <cstdio>

namespace {

QString const user = QStringLiteral("ivanov");

int prepare(QString const& folder)
{
    QDir const dir(folder);
    QString const shared = dir.absoluteFilePath(QStringLiteral("share"));
    QString const local = dir.absoluteFilePath(QStringLiteral("localData"));
    QDir().mkpath(shared);
    return BenchData::makeSolutions(shared, user, 200, 3)
            && BenchData::makeSolutions(local, user, 200, 3, 10, 1)
            && BenchData::writeSettings(folder, QString(), shared)
        ? 0
        : 1;
}

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool saveAtomically(QString const& path, QByteArray const& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Solution file name to content, for every solution folder of the user folder.
QHash<QString, QByteArray> readSolutionFiles(QDir const& userDir, bool listDocuments)
{
    QHash<QString, QByteArray> files;
    for (QFileInfo const& folder : userDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir const dir(folder.absoluteFilePath());
        QFileInfoList const entries = listDocuments
            ? dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
            : dir.entryInfoList({ QStringLiteral("*.kvsol") }, QDir::Files, QDir::Name);
        for (QFileInfo const& entry : entries)
            if (entry.fileName().endsWith(QLatin1String(".kvsol")))
                files.insert(folder.fileName() + QLatin1Char('/') + entry.fileName(),
                    readAll(entry.absoluteFilePath()));
    }
    return files;
}

int floorSync()
{
    QDir const shared(settings().solutionsPath);
    if (!shared.exists())
        return 1;
    QDir const sharedUser(shared.absoluteFilePath(user));
    QDir const localUser(QDir(settings().localDataPath()).absoluteFilePath(user));
    QHash<QString, QByteArray> const there = readSolutionFiles(sharedUser, true);
    QHash<QString, QByteArray> const here = readSolutionFiles(localUser, false);
    for (auto entry = here.constBegin(); entry != here.constEnd(); ++entry) {
        if (there.value(entry.key()) == entry.value())
            continue;
        QString const folder = entry.key().section(QLatin1Char('/'), 0, 0);
        // The changed solution's newest document, then the solution file.
        QDir const from(localUser.absoluteFilePath(folder));
        QStringList const documents = from.entryList({ QStringLiteral("*.html") }, QDir::Files, QDir::Name);
        QString const newest = documents.last();
        if (!saveAtomically(sharedUser.absoluteFilePath(folder + QLatin1Char('/') + newest),
                readAll(from.absoluteFilePath(newest)))
            || !saveAtomically(sharedUser.absoluteFilePath(entry.key()), entry.value()))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList const args = QCoreApplication::arguments();
    QString const mode = args.value(1);
    if (mode == QLatin1String("prepare"))
        return prepare(args.value(2));
    readSettings();
    if (mode == QLatin1String("floor"))
        return floorSync();
    if (mode == QLatin1String("client")) {
        SolutionRegistry::setCurrentUser(user);
        bool loaded = false;
        SolutionRegistry::startLoading(nullptr, [&loaded]() { loaded = true; });
        while (!loaded)
            SharedQueue::waitUntilIdle(100);
        return SolutionRegistry::isSharedAvailable() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: praxel-bench-sync prepare FOLDER | client | floor\n");
    return 2;
}
