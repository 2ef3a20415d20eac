// Inputs whose cost must grow with their size and no faster; scripts/bench counts the instructions
// of the same step at two sizes and prints their ratio.
//   praxel-bench-growth prepare-collect FOLDER ANSWERS   FOLDER/handin.zip: one learner's hand-in
//                                                        with ANSWERS answers and their documents
//   praxel-bench-growth prepare-report FOLDER ANSWERS    a training folder: one section of ANSWERS
//                                                        cases, one learner who answered each
//   praxel-bench-growth prepare-words FOLDER WORDS       FOLDER/Interface.json with WORDS personal
//                                                        words
//   praxel-bench-growth words FOLDER                     reads those preferences as the login does;
//                                                        the read is marked for callgrind (run with
//                                                        --instr-atstart=no), prints the words kept
#include "benchdata.h"
#include "handin.h"
#include "kvkit.h"
#include "savefile.h"
#include "section.h"
#include "solution.h"
#include "userpreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <valgrind/callgrind.h>

namespace {

QString const learner = QStringLiteral("ivanov");
QString const sectionName = QStringLiteral("Раздел");

// A section of `cases` cases whose documents are not written: neither collect nor report reads
// the section's own documents.
Section sectionOf(QString const& filePath, int cases)
{
    Section section = Section::createSection(filePath);
    section.name = sectionName;
    for (int i = 1; i <= cases; ++i) {
        Case c = Case::createCase();
        c.name = QStringLiteral("Кейс %1").arg(i);
        QString const prefix = QStringLiteral("%1 Кейс%2").arg(sectionName).arg(i);
        c.questionFileName = Case::makeQuestionFileName(prefix);
        c.answerFileName = Case::makeAnswerFileName(prefix);
        section.cases.append(c);
    }
    section.nextIndex = cases + 1;
    return section;
}

// The learner's solution to every case of `section` in `folder`, each answer entered and with a
// document of its own.
bool writeSolution(Section const& section, QString const& folder)
{
    Solution solution = Solution::createSolution(section);
    solution.userName = learner;
    solution.dirPath = folder;
    for (int i = 0; i < section.cases.size(); ++i) {
        Answer answer = Answer::createAnswer(section.cases.at(i));
        answer.markAsFinal();
        // Written plainly: a synced write of each of 40,000 documents would take minutes.
        QFile document(solution.dir().absoluteFilePath(answer.fileName));
        QByteArray const html = BenchData::documentHtml(i);
        if (!document.open(QIODevice::WriteOnly) || document.write(html) != html.size())
            return false;
        solution.answers.append(answer);
    }
    return solution.save().ok();
}

int prepareCollect(QString const& folder, int answers)
{
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir().mkpath(folder))
        return 1;
    Section const section
        = sectionOf(QDir(scratch.path()).absoluteFilePath(sectionName + QStringLiteral(".kvs")), answers);
    QString const solutionFolder = QDir(scratch.path()).absoluteFilePath(QStringLiteral("solution"));
    if (!QDir().mkpath(solutionFolder) || !writeSolution(section, solutionFolder))
        return 1;
    Solution solution = Solution::createSolution(section);
    solution.dirPath = solutionFolder;
    if (!solution.open())
        return 1;
    QString const archive = QDir(folder).absoluteFilePath(QStringLiteral("handin.zip"));
    return packHandIn(solution, sectionName, archive) ? 0 : 1;
}

int prepareReport(QString const& folder, int answers)
{
    QDir const dir(folder);
    QString const sections = dir.absoluteFilePath(QStringLiteral("sections"));
    QString const shared = dir.absoluteFilePath(QStringLiteral("share"));
    QString const solutionFolder = QDir(shared).absoluteFilePath(learner + QLatin1Char('/') + sectionName);
    if (!QDir().mkpath(sections) || !QDir().mkpath(solutionFolder))
        return 1;
    Section const section
        = sectionOf(QDir(sections).absoluteFilePath(sectionName + QStringLiteral(".kvs")), answers);
    return section.save() && writeSolution(section, solutionFolder)
            && BenchData::writeSettings(folder, sections, shared)
        ? 0
        : 1;
}

int prepareWords(QString const& folder, int words)
{
    QJsonArray list;
    for (int i = 0; i < words; ++i)
        list.append(QStringLiteral("слово%1").arg(i));
    QJsonObject const object { { QStringLiteral("personalWords"), list } };
    return QDir().mkpath(folder)
            && saveWhole(
                QDir(folder).absoluteFilePath(UserPreferences::fileName), QJsonDocument(object).toJson())
        ? 0
        : 1;
}

int readWords(QString const& folder)
{
    UserPreferences preferences;
    CALLGRIND_START_INSTRUMENTATION;
    preferences.read(folder);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%d\n", int(preferences.personalWords.size()));
    return preferences.personalWords.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    KVKit::instance()->init();
    QStringList const args = QCoreApplication::arguments();
    QString const mode = args.value(1);
    QString const folder = QFileInfo(args.value(2)).absoluteFilePath();
    int const size = args.value(3).toInt();
    if (mode == QLatin1String("prepare-collect") && size > 0)
        return prepareCollect(folder, size);
    if (mode == QLatin1String("prepare-report") && size > 0)
        return prepareReport(folder, size);
    if (mode == QLatin1String("prepare-words") && size > 0)
        return prepareWords(folder, size);
    if (mode == QLatin1String("words") && args.size() >= 3)
        return readWords(folder);
    std::fprintf(stderr,
        "usage: praxel-bench-growth prepare-collect|prepare-report|prepare-words FOLDER SIZE | words "
        "FOLDER\n");
    return 2;
}
