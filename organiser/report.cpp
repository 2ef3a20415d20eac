/*
 * Turns the learners' work gathered in a ProgressTable into the rows and notes of a Report, and
 * words the values that a row shows. buildReport() first adds the members of each group, then the
 * learners who have work but no group, with one row per section for each of them; along the way it
 * collects notes on files and answers that were left out. A row does not copy the work but keeps
 * the pointer got from the table, so that work must stay alive and in place while rows are read.
 * stateOf() and lastChangeOf() later work from such a row alone, and answersOutside() gives the
 * answers that the counts in the rows pass over.
 */
#include "report.h"

#include "group.h"
#include "recordcheck.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString const finishedState = QStringLiteral("завершён");
QString const startedState = QStringLiteral("начат");
QString const notStartedState = QStringLiteral("не начат");
QString const unknownSection = QStringLiteral(
    "решение пользователя «%1» к разделу «%2» (так названа папка решения; идентификатор раздела %3), "
    "которого нет среди разделов обучения");
QString const goneSectionName = QStringLiteral("%1 (идентификатор %2)");
QString const timeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// Filled by one arg() call with both values, as are the other texts with several places. Chained
// calls would search the inserted text again, and a name containing "%2" would be replaced in
// turn.
QString const sharedDocumentNote
    = QStringLiteral("%1 называют один документ «%2»: чей в нём текст, не узнать, "
                     "поэтому эти ответы не показаны и не учтены; остальные "
                     "ответы ученика учтены");
QString const solutionFileNote
    = QStringLiteral("%1 называет документом сам файл решения: этот ответ не показан и "
                     "не учтён; остальные ответы ученика учтены");
QString const solutionFileNoteOfMany
    = QStringLiteral("%1 называют документом сам файл решения: эти ответы не "
                     "показаны и не учтены; остальные ответы ученика учтены");
QString const answerOf = QStringLiteral("ответ на %1");
QString const answersOf = QStringLiteral("ответы на %1");
QString const oneAnswer = QStringLiteral("ответ");
QString const severalAnswers = QStringLiteral("ответы");
QString const oneCase = QStringLiteral("кейс %1");
QString const severalCases = QStringLiteral("кейсы %1");
// The comma at the end closes the subordinate clause, since the verb of the note follows directly.
QString const oneUnknownCase = QStringLiteral("кейс, которого нет в разделе,");
QString const severalUnknownCases = QStringLiteral("кейсы, которых нет в разделе,");
QString const quotedName = QStringLiteral("«%1»");
QString const unnamedCase = QStringLiteral("Кейс без названия");
QString const listSeparator = QStringLiteral(", ");
QString const lastSeparator = QStringLiteral(" и ");
QString const partSeparator = QStringLiteral(" и на ");

// "a", "a и b", "a, b и c".
QString joinedAsList(QStringList const& items)
{
    // An empty list gives an empty string and a single item comes back unchanged; the code below
    // needs at least two.
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(listSeparator) + lastSeparator + items.last();
}

// Who the untrusted answers are, as the subject of a note: "ответы на кейсы «A» и «B»", "ответ на
// кейс, которого нет в разделе,", or, with no section to name the cases by, "ответы".
QString answersSubject(QList<Answer> const& answers, Section const* section)
{
    // Without the section there are no case names to look up, so only the number of answers shapes
    // the wording.
    if (section == nullptr)
        return answers.size() == 1 ? oneAnswer : severalAnswers;
    QStringList known;
    // A set, because these cases have no name to show: only whether there is one or several
    // matters.
    QSet<QUuid> unknown;
    for (Answer const& answer : answers) {
        auto const c = std::find_if(section->cases.cbegin(), section->cases.cend(),
            [&answer](Case const& each) { return each.id == answer.caseId; });
        if (c == section->cases.cend()) {
            unknown.insert(answer.caseId);
            continue;
        }
        QString const name = quotedName.arg(c->name.trimmed().isEmpty() ? unnamedCase : c->name);
        // A name is listed once however many answers lead to it. The number of "кейс" thus follows
        // the distinct names, while that of "ответ" follows the answers: two answers to cases both
        // called A give "ответы на кейс «A»".
        if (!known.contains(name))
            known.append(name);
    }
    // With answers to A, to B and to one case that is gone, the two parts join into "ответы на
    // кейсы «A» и «B» и на кейс, которого нет в разделе,".
    QStringList parts;
    if (!known.isEmpty())
        parts.append((known.size() == 1 ? oneCase : severalCases).arg(joinedAsList(known)));
    if (!unknown.isEmpty())
        parts.append(unknown.size() == 1 ? oneUnknownCase : severalUnknownCases);
    return (answers.size() == 1 ? answerOf : answersOf).arg(parts.join(partSeparator));
}

// Picks the wording by what the document turned out to be: a file named by several answers, or the
// solution file itself. `section` may be null, which answersSubject() allows for.
Note untrustedNote(UntrustedAnswers const& untrusted, Section const* section)
{
    QString const subject = answersSubject(untrusted.answers, section);
    if (!untrusted.document.isSolutionFile)
        return { untrusted.solutionFile, sharedDocumentNote.arg(subject, untrusted.document.fileName) };
    return { untrusted.solutionFile,
        (untrusted.answers.size() == 1 ? solutionFileNote : solutionFileNoteOfMany).arg(subject) };
}

QString const otherTextNote
    = QStringLiteral("другой текст ответа пользователя «%1» на %2 раздела «%3»: копии решения "
                     "разошлись, ответом оставлен документ «%4», а этот текст сохранён рядом с ним");

// A note on each file that keeps another text of one of the learner's answers.
void addOtherTextNotes(
    QList<Note>& notes, LearnerWork const& work, Section const* section, ProgressTable const& table)
{
    for (OtherText const& other : table.otherTexts(work)) {
        // A case the section no longer has is named by its id, as a section that is gone is.
        QString caseName = oneCase.arg(other.answer.caseId.toString());
        // The id set above stays in place when the section is gone or no longer has the case.
        if (section != nullptr) {
            auto const c = std::find_if(section->cases.cbegin(), section->cases.cend(),
                [&other](Case const& each) { return each.id == other.answer.caseId; });
            if (c != section->cases.cend())
                caseName = oneCase.arg(quotedName.arg(c->name.trimmed().isEmpty() ? unnamedCase : c->name));
        }
        // A section that is gone is named by its solution folder, which bears its file's name.
        QString const sectionName = section != nullptr
            ? section->name
            : goneSectionName.arg(QFileInfo(work.firstFolder).fileName(), work.sectionId.toString());
        // The note points at the file with the other text, while its wording names the document
        // that was kept as the answer.
        notes.append({ other.filePath,
            otherTextNote.arg(work.userName, caseName, sectionName, other.answer.fileName) });
    }
}

QString const groupsUnreadable = QStringLiteral("файл групп не читается: %1; ученики показаны без групп");

// Counts by going through the cases of the section, not through the answers, so an answer to a
// case that was removed cannot raise `entered` above `cases`.
ReportRow makeRow(QString const& groupName, QString const& userName, QList<Section> const& sections,
    int sectionIndex, ProgressTable const& table)
{
    ReportRow row;
    row.groupName = groupName;
    row.userName = userName;
    row.sectionIndex = sectionIndex;
    Section const& section = sections.at(sectionIndex);
    // Set before the early return, so that a section not started still shows how many cases it
    // has.
    row.cases = section.cases.size();
    row.work = table.find(userName, section.id);
    if (row.work == nullptr)
        return row;
    for (Case const& c : section.cases) {
        Answer const answer = row.work->answerTo(c.id);
        // Final is tested first, so an answer is counted once. With five cases, three final
        // answers and one interim one, the row has entered 3 and interim 1, and the fifth case
        // adds to neither.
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
    // No groups file is a normal setup and leaves no note, unlike a file that fails to read. In
    // both cases the empty list makes every learner with work appear without a group.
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

// Adds the learner's rows next to each other, in section order. It reads report.sections, which
// therefore has to be filled beforehand.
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
    // Assigned before readGroups(), which appends to the same list; the other way round its note
    // would be overwritten.
    report.notes = table.notes();
    QSet<QString> grouped;
    QList<Group> groups = readGroups(groupsFile, report.notes);
    for (Group& group : groups) {
        // Comes before sortedUserNames is read, since the rows follow that order.
        group.sort();
        for (QString const& userName : qAsConst(group.sortedUserNames)) {
            // Members get rows even when the table has no work of theirs. A learner in two groups
            // is listed under both, as `grouped` is not consulted here.
            addLearner(report, group.name, userName, table);
            grouped.insert(userName);
        }
    }
    // Holds pointers into report.sections, so that list must not change while the map is in use.
    // qAsConst() keeps the loop from detaching the list.
    QHash<QUuid, Section const*> sectionOfId;
    for (Section const& section : qAsConst(report.sections))
        sectionOfId.insert(section.id, &section);
    QStringList ungrouped;
    for (LearnerWork const& work : table.works()) {
        Section const* const section = sectionOfId.value(work.sectionId, nullptr);
        // The work gets a note but is not skipped: its learner is still listed below, with rows
        // for the sections that exist.
        if (section == nullptr)
            report.notes.append({ work.firstFile,
                unknownSection.arg(
                    work.userName, QFileInfo(work.firstFolder).fileName(), work.sectionId.toString()) });
        for (UntrustedAnswers const& untrusted : work.untrusted)
            report.notes.append(untrustedNote(untrusted, section));
        addOtherTextNotes(report.notes, work, section, table);
        // The set also serves to list a learner once: someone without a group who has work on
        // three sections is added at the first and passed over at the other two.
        if (!grouped.contains(work.userName)) {
            ungrouped.append(work.userName);
            grouped.insert(work.userName);
        }
    }
    // Plain QString order, which compares character codes, so capital letters come before small
    // ones.
    std::sort(ungrouped.begin(), ungrouped.end());
    for (QString const& userName : qAsConst(ungrouped))
        addLearner(report, QString(), userName, table);
    return report;
}

// Only entered answers finish a section: three entered and one interim out of four is still
// "начат". A section without cases never counts as finished, although 0 equals 0.
QString stateOf(ReportRow const& row)
{
    if (row.work == nullptr)
        return notStartedState;
    return row.cases > 0 && row.entered == row.cases ? finishedState : startedState;
}

QString lastChangeOf(ReportRow const& row)
{
    // A negative time stands for no known change, so the cell stays empty even though there is
    // work.
    if (row.work == nullptr || row.work->lastChange < 0)
        return QString();
    // Local time is worked out once per minute shown, not for every row: each conversion looks
    // at the system's time zone again.
    static QHash<qint64, QString> shown;
    // Milliseconds are cut down to whole minutes, the finest unit timeFormat shows. 125000 gives
    // minute 2, which is turned back into 120000 for the conversion, so times within one minute
    // share an entry.
    qint64 const minute = row.work->lastChange / 60000;
    auto found = shown.find(minute);
    if (found == shown.end())
        found = shown.insert(minute, QDateTime::fromMSecsSinceEpoch(minute * 60000).toString(timeFormat));
    return found.value();
}

// Keeps the order in which the work holds its answers; the set of ids spares a search through the
// cases for each one.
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
