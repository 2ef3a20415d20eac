/*
 * Checks a training folder and prints the problems found, one line each, then their count.
 * runCheck opens the training and, if its settings could be read, runs checkSettings and then
 * checkSections; both append to one shared list, which is printed at the end and also decides the
 * result. checkSettings works on the parsed settings, the JSON object and the raw bytes, because
 * the object keeps values as written and the bytes keep backslashes that Qt's reader drops. The
 * groups that checkGroups finds valid go on to checkOfferedGroups, which compares them with the
 * settings.
 */
#include "checkcommand.h"

#include "console.h"
#include "group.h"
#include "recordcheck.h"
#include "section.h"
#include "sectioncheck.h"
#include "training.h"
#include "trainingsettings.h"
#include "validators.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSet>

#include <algorithm>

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
QString const sameUserName = QStringLiteral(
    "группа «%1»: имя «%2» записано %3 %4; в списке оно будет одно, и ответы всех, кто его выберет, "
    "попадут в одну папку — если это разные ученики, различите имена (например, добавьте отчество), "
    "иначе удалите повтор");
QString const userNameWithYo = QStringLiteral(
    "группа «%1»: в имени «%2» есть буква «ё», которую на странице входа нельзя ввести; ученик, "
    "который введёт имя сам, а не выберет его из списка, станет вторым учеником — замените «ё» на «е»");
QString const unknownLoginType
    = QStringLiteral("\"loginType\": %1 — такого способа входа нет, программа ученика молча возьмёт "
                     "\"FirstNameAndSurname\"; допустимые значения: %2");
QString const customGroupNotAnId = QStringLiteral(
    "\"customGroups\": %1 — не идентификатор группы, программа ученика его пропустит; нужен вид "
    "\"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\", как у группы в файле групп");
QString const customGroupMissing
    = QStringLiteral("\"customGroups\": группы %1 нет в файле групп %2, в списке её не будет — уберите этот "
                     "идентификатор или добавьте группу в файл групп");
QString const noGroupOffered = QStringLiteral(
    "в файле групп есть группы, но при \"areAllGroupsAllowed\": false ни одна из них не названа в "
    "\"customGroups\": страница входа не покажет списка групп, и ученики будут вводить имена сами "
    "— впишите идентификаторы групп в \"customGroups\" или поставьте \"areAllGroupsAllowed\": true");
QString const onlyFromGroupWithoutGroups = QStringLiteral(
    "вход только по группам (\"OnlyFromGroup\"), но в файле групп нет ни одной группы: страница "
    "входа не покажет списка, и ученики будут вводить фамилию и имя сами — добавьте группы в файл групп");
// Backslashes are escaped for C++ here: eight in the source print as four, which is how JSON
// spells the two that begin a network path.
QString const invisibleCharacter = QStringLiteral(
    "\"%1\": в значении «%2» невидимый символ (%3) — в JSON обратная косая черта начинает "
    "escape-последовательность, и «%4» стала этим символом; пишите пути через «/» "
    "(//school-server/training) или удваивайте каждую «\\» («\\\\\\\\school-server\\\\training»)");
QString const lostBackslash
    = QStringLiteral("\"%1\": «%2» в JSON — не escape-последовательность, и обратная косая черта из значения "
                     "пропала; пишите пути через «/» (//school-server/training) или удваивайте каждую «\\» "
                     "(«\\\\\\\\school-server\\\\training»)");
QString const controlCharacter = QStringLiteral("управляющий символ");
QString const timesFew = QStringLiteral("раза");
QString const timesMany = QStringLiteral("раз");

// One line of the report. The text comes with its places filled in; the path stays whole, and
// runCheck puts it through shownPath when printing.
struct Problem {
    QString filePath;
    QString text;
};

QString timesWord(int count)
{
    // Russian takes "раза" after 2, 3 and 4 but not after 12, 13 and 14: 3 and 22 give "раза"; 5,
    // 12 and 21 give "раз".
    int const lastTwo = count % 100;
    int const last = count % 10;
    return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? timesFew : timesMany;
}

bool hasYo(QString const& name)
{
    return name.contains(QChar(0x0451)) || name.contains(QChar(0x0401));
}

// The names of the group's raw "userNames" array, which Group::fromJson folds into a set: the same
// name twice is one learner in the list and one folder of answers.
void checkUserNames(
    QString const& groupsFile, QJsonObject const& rawGroup, Group const& group, QList<Problem>& problems)
{
    QHash<QString, int> counts;
    // A QHash has no fixed order, so the names are kept apart in the order of the file and the
    // report comes out the same on each run.
    QStringList order;
    for (QJsonValue const& element : rawGroup.value(QStringLiteral("userNames")).toArray()) {
        QString const name = element.toString();
        if (counts[name]++ == 0)
            order.append(name);
    }
    for (QString const& name : qAsConst(order)) {
        int const count = counts.value(name);
        // One arg call with all the texts fills them in a single pass, so a "%1" inside a name is
        // not taken for a place.
        if (count > 1)
            problems.append(
                { groupsFile, sameUserName.arg(group.name, name, QString::number(count), timesWord(count)) });
        if (hasYo(name))
            problems.append({ groupsFile, userNameWithYo.arg(group.name, name) });
    }
}

// The valid groups of the groups file; false when it did not read as a groups file.
bool checkGroups(QString const& groupsFile, QList<Problem>& problems, QList<Group>& validGroups)
{
    QJsonObject object;
    QString problem;
    if (!readRecordForCheck(groupsFile, object, problem)) {
        problems.append({ groupsFile, groupsUnreadable.arg(problem) });
        return false;
    }
    if (!object.value(QStringLiteral("groups")).isArray()) {
        problems.append({ groupsFile, noGroupsArray });
        return false;
    }
    QJsonArray const groups = object.value(QStringLiteral("groups")).toArray();
    // The number of the first valid group with each identifier. It is not overwritten, so if
    // groups 2, 5 and 7 share one, both 5 and 7 are reported against 2.
    QHash<QUuid, int> numbers;
    for (int i = 0; i < groups.size(); ++i) {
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
        group.sort();
        for (QString const& userName : qAsConst(group.sortedUserNames))
            if (!isPlainFolderName(userName))
                problems.append({ groupsFile, badUserName.arg(group.name, userName) });
        checkUserNames(groupsFile, groups.at(i).toObject(), group, problems);
        validGroups.append(group);
    }
    return true;
}

// A value of the settings file as it is written there: a text in quotes, anything else as JSON.
QString writtenValue(QJsonValue const& value)
{
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // QJsonDocument writes only arrays and objects, so the value is wrapped in an array and the
    // brackets are cut off: true becomes [true] and then true again.
    QByteArray const array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void checkLoginType(QString const& settingsFile, QJsonObject const& settings, QList<Problem>& problems)
{
    QJsonValue const value = settings.value(QStringLiteral("loginType"));
    // A missing key is no problem. A value of another type, such as 3, gives an empty text from
    // toString, which is why the message uses writtenValue to show it as it stands.
    if (value.isUndefined() || loginTypeNames().contains(value.toString()))
        return;
    QStringList quoted;
    for (QString const& name : loginTypeNames())
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    problems.append(
        { settingsFile, unknownLoginType.arg(writtenValue(value), quoted.join(QStringLiteral(", "))) });
}

// The name of a control character and the escape sequence that JSON turns into it.
QPair<QString, QString> controlCharacterOrigin(QChar c)
{
    switch (c.unicode()) {
    case 0x09:
        return { QStringLiteral("табуляция"), QStringLiteral("\\t") };
    case 0x0A:
        return { QStringLiteral("перевод строки"), QStringLiteral("\\n") };
    case 0x0D:
        return { QStringLiteral("возврат каретки"), QStringLiteral("\\r") };
    case 0x08:
        return { QStringLiteral("забой"), QStringLiteral("\\b") };
    case 0x0C:
        return { QStringLiteral("перевод страницы"), QStringLiteral("\\f") };
    default:
        return { controlCharacter, QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')) };
    }
}

// A Windows path written with single backslashes parses, but "\t" of "\training" is a TAB.
void checkInvisibleCharacters(
    QString const& settingsFile, QJsonObject const& settings, QList<Problem>& problems)
{
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        // A value that is no text gives an empty one and passes; values inside arrays or nested
        // objects are not looked into.
        QString const text = it.value().toString();
        // Only the first such character of a value is reported: "C:\training\new" yields one line
        // for the TAB, none for the line feed.
        auto const control
            = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
        if (control == text.cend())
            continue;
        QPair<QString, QString> const origin = controlCharacterOrigin(*control);
        problems.append(
            { settingsFile, invisibleCharacter.arg(it.key(), text, origin.first, origin.second) });
    }
}

// For each value of the JSON `bytes` with a backslash that JSON does not know ("\s" of
// "C:\school"), its key and the first such sequence: Qt's reader drops the backslash silently.
QList<QPair<QString, QString>> unknownEscapes(QByteArray const& bytes)
{
    // A small scanner over the raw bytes, as the parsed values no longer show the backslash.
    // Comparing single bytes works in UTF-8, where the bytes of a non-ASCII letter are all above
    // 0x7F and cannot pass for a quote or a backslash. In {"sectionsPath": "C:\school"} the first
    // string closes into lastString, the colon makes it the key, and the \s in the second string
    // adds the pair sectionsPath and \s.
    QList<QPair<QString, QString>> found;
    QByteArray lastString;
    QByteArray current;
    QString key;
    bool inString = false;
    for (int i = 0; i < bytes.size(); ++i) {
        char const c = bytes.at(i);
        if (!inString) {
            if (c == '"') {
                inString = true;
                current.clear();
            } else if (c == ':') {
                // Outside strings a colon stands only after a key, so the string closed last is
                // that key. The colon in "C:\school" is inside a string and does not get here.
                key = QString::fromUtf8(lastString);
            }
            continue;
        }
        if (c == '"') {
            inString = false;
            lastString = current;
        } else if (c == '\\' && i + 1 < bytes.size()) {
            char const next = bytes.at(++i);
            // Finds for one value stand next to each other, so comparing with the last key is
            // enough to report it once.
            bool const reported = !found.isEmpty() && found.last().first == key;
            if (!QByteArray("\"\\/bfnrtu").contains(next) && !reported)
                found.append({ key, QLatin1Char('\\') + QString::fromUtf8(bytes.mid(i, 1)) });
            current += next;
        } else {
            current += c;
        }
    }
    return found;
}

// Which groups the login page offers, as the client filters them.
void checkOfferedGroups(Training const& training, QJsonObject const& settings, QList<Group> const& groups,
    QList<Problem>& problems)
{
    QString const& settingsFile = training.settingsPath;
    // With no valid group at all, the list of allowed identifiers is not checked, since none of
    // its entries could match.
    if (groups.isEmpty()) {
        if (training.settings.loginType == OnlyFromGroup)
            problems.append({ settingsFile, onlyFromGroupWithoutGroups });
        return;
    }
    if (training.settings.areAllGroupsAllowed)
        return;
    QSet<QUuid> known;
    for (Group const& group : groups)
        known.insert(group.id);
    bool anyOffered = false;
    // Read from the JSON object, so that an entry that is no identifier can still be quoted in the
    // message.
    for (QJsonValue const& element : settings.value(QStringLiteral("customGroups")).toArray()) {
        QUuid const id(element.toString());
        if (id.isNull())
            problems.append({ settingsFile, customGroupNotAnId.arg(writtenValue(element)) });
        else if (!known.contains(id))
            problems.append({ settingsFile,
                customGroupMissing.arg(id.toString(), shownPath(training.groupsFile(), training.folder)) });
        else
            anyOffered = true;
    }
    // An absent or empty list, for which the loop does not run, ends here as well. One matching
    // identifier is enough to avoid this message.
    if (!anyOffered)
        problems.append({ settingsFile, noGroupOffered });
}

void checkSettings(Training const& training, QList<Problem>& problems)
{
    QString const& settingsFile = training.settingsPath;
    QJsonObject settings;
    QString unread;
    // The result is not looked at: runCheck comes here only if Training::open reported no problem
    // with the settings.
    readRecordForCheck(settingsFile, settings, unread);
    checkLoginType(settingsFile, settings, problems);
    checkInvisibleCharacters(settingsFile, settings, problems);
    for (auto const& escape : unknownEscapes(readFileForCheck(settingsFile, MaxRecordFileSize, unread)))
        problems.append({ settingsFile, lostBackslash.arg(escape.first, escape.second) });
    QString const sections = training.sectionsFolder();
    if (sections.isEmpty())
        problems.append({ settingsFile, noSectionsPath });
    else if (!QFileInfo(sections).isDir())
        problems.append({ settingsFile, noSectionsFolder.arg(QDir::toNativeSeparators(sections)) });
    QString const solutions = training.solutionsFolder();
    if (!solutions.isEmpty() && !QFileInfo(solutions).isDir())
        problems.append({ settingsFile, noSolutionsFolder.arg(QDir::toNativeSeparators(solutions)) });
    QString const groupsFile = training.groupsFile();
    QList<Group> groups;
    if (groupsFile.isEmpty()) {
        if (training.settings.loginType == OnlyFromGroup)
            problems.append({ settingsFile, noGroupsFile });
    } else if (checkGroups(groupsFile, problems, groups)) {
        // Skipped when the groups file did not read, as the empty list would then be reported as a
        // file without groups.
        checkOfferedGroups(training, settings, groups, problems);
    }
}

void checkSections(Training const& training, QList<Problem>& problems)
{
    QString const sections = training.sectionsFolder();
    // checkSettings has already reported both cases, so they are not reported twice.
    if (sections.isEmpty() || !QFileInfo(sections).isDir())
        return;
    QList<SectionProblem> const found = checkSectionFolder(sections);
    for (SectionProblem const& problem : found)
        problems.append({ problem.filePath, problem.text });
    // Looked for only when nothing was found wrong, so a folder whose sections are all faulty is
    // not called empty.
    if (found.isEmpty() && Section::findAll(sections).isEmpty())
        problems.append({ training.settingsPath, noSections.arg(QDir::toNativeSeparators(sections)) });
}

} // namespace

int runCheck(QString const& trainingFolder)
{
    Training const training = Training::open(trainingFolder);
    // A wrong folder is told before the heading and yields BadUsage, which keeps it apart from a
    // training that was checked and has problems.
    if (!QFileInfo(training.folder).isDir()) {
        printError(noTrainingFolder.arg(QDir::toNativeSeparators(training.folder)));
        return BadUsage;
    }
    printLine(heading.arg(QDir::toNativeSeparators(training.folder)));
    QList<Problem> problems;
    if (!training.settingsProblem.isNull()) {
        // Without readable settings there is nothing to check the paths and groups by, so this one
        // problem is the whole report.
        problems.append({ training.settingsPath, settingsUnreadable.arg(training.settingsProblem) });
    } else {
        checkSettings(training, problems);
        checkSections(training, problems);
    }
    for (Problem const& problem : qAsConst(problems))
        printLine(problemLine.arg(shownPath(problem.filePath, training.folder), problem.text));
    printLine(problems.isEmpty() ? allWell : problemsCount.arg(problems.size()));
    return problems.isEmpty() ? AllWell : ProblemsFound;
}
