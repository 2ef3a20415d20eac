#include "report.h"

#include "group.h"
#include "recordcheck.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString const finishedState = QStringLiteral("завершён");
QString const startedState = QStringLiteral("начат");
QString const notStartedState = QStringLiteral("не начат");
QString const unknownSection
    = QStringLiteral("решение пользователя «%1» к разделу %2, которого нет среди разделов обучения");
QString const timeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
QString const groupsUnreadable = QStringLiteral("файл групп не читается: %1; ученики показаны без групп");

ReportRow makeRow(QString const& groupName, QString const& userName, QList<Section> const& sections,
    int sectionIndex, ProgressTable const& table)
{
    ReportRow row;
    row.groupName = groupName;
    row.userName = userName;
    row.sectionIndex = sectionIndex;
    Section const& section = sections.at(sectionIndex);
    row.cases = section.cases.size();
    row.work = table.find(userName, section.id);
    if (row.work == nullptr)
        return row;
    for (Case const& c : section.cases) {
        Answer const answer = row.work->answers.answer(c);
        if (answer.isFinal())
            ++row.entered;
        else if (answer.isValid())
            ++row.interim;
    }
    return row;
}

// The groups of the training; a groups file that is named but does not read becomes a note.
QList<Group> readGroups(QString const& groupsFile, QList<Note>& notes)
{
    if (groupsFile.isEmpty())
        return QList<Group>();
    QJsonObject object;
    QString problem;
    if (!readRecordForCheck(groupsFile, object, problem)) {
        notes.append({ groupsFile, groupsUnreadable.arg(problem) });
        return QList<Group>();
    }
    return Group::listFromJson(object);
}

void addLearner(Report& report, QString const& groupName, QString const& userName, ProgressTable const& table)
{
    for (int i = 0; i < report.sections.size(); ++i)
        report.rows.append(makeRow(groupName, userName, report.sections, i, table));
}

} // namespace

Report buildReport(QList<Section> const& sections, QString const& groupsFile, ProgressTable const& table)
{
    Report report;
    report.sections = sections;
    report.notes = table.notes();
    QSet<QString> grouped;
    QList<Group> groups = readGroups(groupsFile, report.notes);
    for (Group& group : groups) {
        group.sort();
        for (QString const& userName : qAsConst(group.sortedUserNames)) {
            addLearner(report, group.name, userName, table);
            grouped.insert(userName);
        }
    }
    QSet<QUuid> sectionIds;
    for (Section const& section : sections)
        sectionIds.insert(section.id);
    QStringList ungrouped;
    for (LearnerWork const& work : table.works()) {
        if (!sectionIds.contains(work.sectionId))
            report.notes.append(
                { work.firstFile, unknownSection.arg(work.userName, work.sectionId.toString()) });
        if (!grouped.contains(work.userName)) {
            ungrouped.append(work.userName);
            grouped.insert(work.userName);
        }
    }
    std::sort(ungrouped.begin(), ungrouped.end());
    for (QString const& userName : qAsConst(ungrouped))
        addLearner(report, QString(), userName, table);
    return report;
}

QString stateOf(ReportRow const& row)
{
    if (row.work == nullptr)
        return notStartedState;
    return row.cases > 0 && row.entered == row.cases ? finishedState : startedState;
}

QString lastChangeOf(ReportRow const& row)
{
    if (row.work == nullptr || row.work->lastChange < 0)
        return QString();
    // Local time is worked out once per minute shown, not for every row: each conversion looks
    // at the system's time zone again.
    static QHash<qint64, QString> shown;
    qint64 const minute = row.work->lastChange / 60000;
    auto found = shown.find(minute);
    if (found == shown.end())
        found = shown.insert(minute, QDateTime::fromMSecsSinceEpoch(minute * 60000).toString(timeFormat));
    return found.value();
}

QList<Answer> answersOutside(LearnerWork const& work, Section const& section)
{
    QSet<QUuid> caseIds;
    for (Case const& c : section.cases)
        caseIds.insert(c.id);
    QList<Answer> outside;
    for (Answer const& answer : work.answers.answers)
        if (!caseIds.contains(answer.caseId))
            outside.append(answer);
    return outside;
}
