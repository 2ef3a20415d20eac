/*
 * Checks a training folder and prints one line per problem, then the count, with the result code
 * telling the outcome. runCheck opens the training and hands one list of problems to the checks in
 * turn, which append to it; it is printed only at the end, in the order found: settings, groups,
 * then sections. A problem in one part does not keep the later parts from being checked, except
 * that unreadable settings are reported alone.
 */
#include "checkcommand.h"

#include "console.h"
#include "group.h"
#include "recordcheck.h"
#include "section.h"
#include "sectioncheck.h"
#include "training.h"
#include "validators.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString const heading = QStringLiteral("Проверка обучения в папке %1");
QString const noTrainingFolder = QStringLiteral("Папка обучения не найдена: %1");
QString const problemLine = QStringLiteral("%1: %2");
QString const allWell = QStringLiteral("Проблем не найдено.");
QString const problemsCount = QStringLiteral("Найдено проблем: %1.");
QString const settingsUnreadable = QStringLiteral("настройки не читаются: %1");
QString const noSectionsPath = QStringLiteral("не указана папка разделов \"sectionsPath\"");
QString const noSectionsFolder = QStringLiteral("папки разделов \"sectionsPath\" нет: %1");
QString const noSections = QStringLiteral("в папке разделов %1 нет ни одного раздела (*.kvs)");
QString const noSolutionsFolder = QStringLiteral("папки для ответов \"solutionsPath\" нет: %1; ученики "
                                                 "не смогут передавать ответы и будут сохранять их в архив");
QString const noGroupsFile = QStringLiteral("вход только по группам, но файл групп \"groupsPath\" не указан");
QString const groupsUnreadable = QStringLiteral("файл групп не читается: %1");
QString const noGroupsArray = QStringLiteral("в файле групп нет массива \"groups\"");
QString const groupNotAnObject = QStringLiteral("группа %1: запись не объект JSON");
QString const groupInvalid
    = QStringLiteral("группа %1: нет идентификатора или названия, группа не будет показана");
QString const sameGroupId = QStringLiteral("группа %1 «%2»: тот же идентификатор, что у группы %3");
QString const badUserName = QStringLiteral("группа «%1»: имя пользователя «%2» не может стать именем папки");

// For a missing folder, filePath is the settings file rather than the folder itself, whose path
// goes into the text.
struct Problem {
    QString filePath;
    QString text;
};

// A file that does not read or has no "groups" array gives one problem and ends the check; a bad
// entry is reported and skipped, so the entries after it are still checked.
void checkGroups(QString const& groupsFile, QList<Problem>& problems)
{
    QJsonObject object;
    QString problem;
    if (!readRecordForCheck(groupsFile, object, problem)) {
        problems.append({ groupsFile, groupsUnreadable.arg(problem) });
        return;
    }
    if (!object.value(QStringLiteral("groups")).isArray()) {
        problems.append({ groupsFile, noGroupsArray });
        return;
    }
    QJsonArray const groups = object.value(QStringLiteral("groups")).toArray();
    // Maps an id to the number of the first group that has it. When groups 1, 3 and 4 share an id,
    // 3 and 4 are both reported against group 1, since a repeated id is not inserted again.
    QHash<QUuid, int> numbers;
    for (int i = 0; i < groups.size(); ++i) {
        // Counted from 1 by position in the array, so skipped entries keep their number.
        int const number = i + 1;
        if (!groups.at(i).isObject()) {
            problems.append({ groupsFile, groupNotAnObject.arg(number) });
            continue;
        }
        Group group = Group::fromJson(groups.at(i).toObject());
        if (!group.isValid()) {
            problems.append({ groupsFile, groupInvalid.arg(number) });
            continue;
        }
        if (numbers.contains(group.id))
            problems.append(
                { groupsFile, sameGroupId.arg(number).arg(group.name).arg(numbers.value(group.id)) });
        else
            numbers.insert(group.id, number);
        // A group with a repeated id gets here too, so its user names are checked as well.
        group.sort();
        for (QString const& userName : qAsConst(group.sortedUserNames))
            if (!isPlainFolderName(userName))
                problems.append({ groupsFile, badUserName.arg(group.name, userName) });
    }
}

void checkSettings(Training const& training, QList<Problem>& problems)
{
    QString const& settingsFile = training.settingsPath;
    QString const sections = training.sectionsFolder();
    if (sections.isEmpty())
        problems.append({ settingsFile, noSectionsPath });
    else if (!QFileInfo(sections).isDir())
        problems.append({ settingsFile, noSectionsFolder.arg(QDir::toNativeSeparators(sections)) });
    // An empty solutions path passes without a problem, unlike an empty sections path; only a
    // named folder that is missing is reported.
    QString const solutions = training.solutionsFolder();
    if (!solutions.isEmpty() && !QFileInfo(solutions).isDir())
        problems.append({ settingsFile, noSolutionsFolder.arg(QDir::toNativeSeparators(solutions)) });
    QString const groups = training.groupsFile();
    // A named groups file is checked whatever the login type; having none is a problem only when
    // login is by group alone.
    if (!groups.isEmpty())
        checkGroups(groups, problems);
    else if (training.settings.loginType == OnlyFromGroup)
        problems.append({ settingsFile, noGroupsFile });
}

void checkSections(Training const& training, QList<Problem>& problems)
{
    QString const sections = training.sectionsFolder();
    // checkSettings has already reported both cases, so returning quietly avoids listing them
    // twice.
    if (sections.isEmpty() || !QFileInfo(sections).isDir())
        return;
    QList<SectionProblem> const found = checkSectionFolder(sections);
    for (SectionProblem const& problem : found)
        problems.append({ problem.filePath, problem.text });
    // Reported only when checkSectionFolder found nothing either, so this never comes on top of a
    // section's own problem.
    if (found.isEmpty() && Section::findAll(sections).isEmpty())
        problems.append({ training.settingsPath, noSections.arg(QDir::toNativeSeparators(sections)) });
}

} // namespace

int runCheck(QString const& trainingFolder)
{
    Training const training = Training::open(trainingFolder);
    // A missing folder counts as wrong usage, not as a found problem: neither heading nor count is
    // printed.
    if (!QFileInfo(training.folder).isDir()) {
        printError(noTrainingFolder.arg(QDir::toNativeSeparators(training.folder)));
        return BadUsage;
    }
    printLine(heading.arg(QDir::toNativeSeparators(training.folder)));
    QList<Problem> problems;
    // Tested for null, not for empty: an empty but non-null text still means unreadable settings.
    if (!training.settingsProblem.isNull()) {
        problems.append({ training.settingsPath, settingsUnreadable.arg(training.settingsProblem) });
    } else {
        checkSettings(training, problems);
        checkSections(training, problems);
    }
    // Both places are filled by a single arg call, so a "%2" inside a path is printed as it
    // stands.
    for (Problem const& problem : qAsConst(problems))
        printLine(problemLine.arg(shownPath(problem.filePath, training.folder), problem.text));
    printLine(problems.isEmpty() ? allWell : problemsCount.arg(problems.size()));
    return problems.isEmpty() ? AllWell : ProblemsFound;
}
