/*
 * Builds a small training on disk for the review tests: settings, sections with their cases,
 * groups and learners' solutions. The constructor writes the settings and an empty groups file, so
 * a training can be opened before anything is added. addSection() returns the section that
 * addSolution() needs, since answers refer to its cases by index. All documents come from
 * paragraphDocument().
 */
#include "reviewfixture.h"

#include "group.h"
#include "testfiles.h"
#include "trainingsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

QByteArray paragraphDocument(QString const& text)
{
    // Escaping keeps signs in the text from being read as markup: "a < b" is stored with an entity
    // in place of the sign and shows as typed.
    return (QStringLiteral("<!DOCTYPE HTML><html><head><meta name=\"qrichtext\" content=\"1\" />"
                           "<style type=\"text/css\">p { margin: 0; }</style></head><body><p>")
        + text.toHtmlEscaped() + QStringLiteral("</p></body></html>"))
        .toUtf8();
}

ReviewTraining::ReviewTraining()
{
    TrainingSettings settings(settingsPath());
    settings.sectionsPath = QStringLiteral("sections");
    settings.solutionsPath = QStringLiteral("shared/solutions");
    settings.groupsPath = QStringLiteral("shared/Groups.json");
    // A failed check leaves the constructor here, without the folders and the groups file.
    QVERIFY(settings.write());
    QDir().mkpath(filePath(QStringLiteral("sections")));
    QDir().mkpath(sharedPath());
    writeGroups({});
}

Section ReviewTraining::addSection(
    QString const& folderName, QString const& name, QStringList const& caseNames)
{
    QString const folder = filePath(QStringLiteral("sections/") + folderName);
    QDir().mkpath(folder);
    Section section = Section::createSection(folder + QLatin1Char('/') + folderName + QStringLiteral(".kvs"));
    section.name = name;
    for (QString const& caseName : caseNames) {
        // One prefix serves both documents of a case, and a new one is asked for after the
        // previous case was appended.
        QString const prefix = section.nextCaseFilePrefix();
        Case c = Case::createCase();
        c.name = caseName;
        c.questionFileName = Case::makeQuestionFileName(prefix);
        c.answerFileName = Case::makeAnswerFileName(prefix);
        writeFile(folder + QLatin1Char('/') + c.questionFileName,
            paragraphDocument(QStringLiteral("Вопрос: ") + caseName));
        writeFile(folder + QLatin1Char('/') + c.answerFileName,
            paragraphDocument(QStringLiteral("Наставник: ") + caseName));
        section.cases.append(c);
    }
    // Saved last, so that the file on disk lists the cases added above.
    section.save();
    return section;
}

// Writes the whole list anew: groups from an earlier call stay only if they are passed again.
void ReviewTraining::writeGroups(QList<QPair<QString, QStringList>> const& groups)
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
    QVERIFY(Group::save(records, filePath(QStringLiteral("shared/Groups.json"))).ok());
}

Solution ReviewTraining::addSolution(
    QString const& root, QString const& userName, Section const& section, QList<GivenAnswer> const& answers)
{
    Solution solution = Solution::createSolution(section);
    solution.userName = userName;
    // For root "r", user "u" and a section file "s1.kvs" this gives "r/u/s1". baseName() stops at
    // the first dot, so "s1.b.kvs" would give "s1" as well.
    solution.dirPath
        = root + QLatin1Char('/') + userName + QLatin1Char('/') + QFileInfo(section.filePath).baseName();
    QDir().mkpath(solution.dirPath);
    for (GivenAnswer const& given : answers) {
        // A reference, so the changes below reach the solution itself. `caseIndex` must be a valid
        // index of the section's cases, as at() does not accept others.
        Answer& answer = solution.addAnswer(section.cases.at(given.caseIndex));
        if (given.entered)
            answer.markAsFinal();
        else
            answer.version = 2;
        // The file name is taken after the answer was marked, so the document gets the name the
        // answer then carries.
        writeFile(solution.dir().absoluteFilePath(answer.fileName), paragraphDocument(given.text));
    }
    solution.save();
    return solution;
}
