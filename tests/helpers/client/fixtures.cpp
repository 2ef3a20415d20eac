/*
 * Builds the files that client tests work on: sections with their cases, a learner's answers in
 * the local and shared places, and a reviewer's feedback. The usual order is to set the learner,
 * make a section, store answers and then send feedback, since the later steps look up the current
 * user and the solution already on disk. Some helpers go through the solution registry, while the
 * shared ones write straight to the folder, as another computer would.
 */
#include "fixtures.h"

#include "fileutils.h"
#include "kvkit.h"
#include "settings.h"
#include "sharedqueue.h"
#include "solution.h"
#include "solutionregistry.h"
#include "testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

LearnerFolder::LearnerFolder(QString const& userName)
{
    // As the client's window does at start: archive entry names in IBM 866 (the default would
    // be the system's code page, which on Windows cannot hold Cyrillic names).
    KVKit::instance()->init();
    SolutionRegistry::setCurrentUser(userName);
}

QByteArray htmlDocument(QString const& text)
{
    return QStringLiteral("<html><body><p>%1</p></body></html>").arg(text).toUtf8();
}

SectionFixture::SectionFixture(QString const& folder, QString const& name)
    : section(Section::createSection(QDir(folder).absoluteFilePath(QStringLiteral("Раздел.kvs"))))
{
    QDir().mkpath(folder);
    section.name = name;
}

// Both documents take their names from one prefix. A null document writes no file, which gives a
// case whose document is missing, while an empty one that is not null writes an empty file.
// Results of the writes are not passed on.
Case SectionFixture::addCase(QString const& name, QByteArray const& question, QByteArray const& answer)
{
    Case c = Case::createCase();
    c.name = name;
    QString const prefix = section.nextCaseFilePrefix();
    c.questionFileName = Case::makeQuestionFileName(prefix);
    c.answerFileName = Case::makeAnswerFileName(prefix);
    if (!question.isNull())
        writeFile(filePath(c.questionFileName), question);
    if (!answer.isNull())
        writeFile(filePath(c.answerFileName), answer);
    section.cases.append(c);
    return c;
}

Case SectionFixture::addCase(QString const& name)
{
    return addCase(name, htmlDocument(QStringLiteral("Вопрос кейса ") + name),
        htmlDocument(QStringLiteral("Ответ наставника к кейсу ") + name));
}

QString SectionFixture::filePath(QString const& name) const
{
    return section.dir().absoluteFilePath(name);
}

// The section's path is taken from the learner's folder, so that member has to be declared, and
// thus built, before the fixture.
LearnerWithSection::LearnerWithSection(QString const& sectionName, QString const& userName)
    : work(userName)
    , fixture(work.filePath(QStringLiteral("sections/first")), sectionName)
{
}

namespace {

// The answer to `c` in `solution` at `version`, with `document` (unless null) written beside it;
// the solution file itself is left to the caller.
bool putAnswer(Solution& solution, Case const& c, QByteArray const& document, int version)
{
    // The version is set through a reference into the solution, so the caller's later save
    // includes it.
    Answer& answer = solution.addAnswer(c);
    answer.version = version;
    return document.isNull() || writeFile(solution.dir().absoluteFilePath(answer.fileName), document);
}

} // namespace

bool storeLocalAnswer(Section const& section, Case const& c, QByteArray const& document, int version)
{
    return storeAnswerIn(SolutionRegistry::Local, section, c, document, version);
}

bool storeAnswerIn(SolutionRegistry::SolutionPlace place, Section const& section, Case const& c,
    QByteArray const& document, int version)
{
    // The steps stop at the first failure, and the document is written before the solution that
    // refers to it.
    Solution solution = SolutionRegistry::solutionFor(place, section);
    return solution.isValid() && putAnswer(solution, c, document, version)
        && SolutionRegistry::storeSolution(place, solution).ok();
}

bool loadBothPlaces(int timeoutMs)
{
    bool done = false;
    SolutionRegistry::startLoading(nullptr, [&done]() { done = true; });
    QDeadlineTimer const deadline(timeoutMs);
    // The callback sets the flag while the queue is waited on. The deadline is looked at between
    // waits, so the call can run somewhat over it.
    while (!done && !deadline.hasExpired())
        SharedQueue::waitUntilIdle(100);
    // After a timeout the registry is told to go on without the shared folder, and the caller gets
    // false.
    if (!done)
        SolutionRegistry::workWithoutShared();
    return done;
}

Solution sharedSolutionOnDisk(Section const& section)
{
    QString const user = QDir(settings().solutionsPath).filePath(SolutionRegistry::currentUser());
    // As the shared place does, the first file of the section in name order is the one.
    for (Solution const& solution : Solution::findAll(user))
        if (solution.isValid() && solution.sectionId == section.id)
            return solution;
    return Solution();
}

Solution sharedSolutionMadeOnDisk(Section const& section)
{
    // A solution already there is used again, so a second answer joins the first in one file.
    Solution solution = sharedSolutionOnDisk(section);
    if (solution.isValid())
        return solution;
    QString const user = userFolderIn(settings().solutionsPath, SolutionRegistry::currentUser());
    solution = Solution::createSolution(section);
    solution.userName = SolutionRegistry::currentUser();
    // If the learner's folder cannot be had, the path stays empty, nothing is saved and an invalid
    // solution is returned.
    solution.dirPath = user.isNull() ? QString() : getNewDir(user, QFileInfo(solution.fileName).baseName());
    return !solution.dirPath.isEmpty() && solution.save() ? solution : Solution();
}

bool storeSharedAnswer(Section const& section, Case const& c, QByteArray const& document, int version)
{
    Solution solution = sharedSolutionMadeOnDisk(section);
    return solution.isValid() && putAnswer(solution, c, document, version) && solution.save().ok();
}

// The entry is tied to the answer as it lies in the shared folder, so that answer has to be stored
// first. The time is fixed, which keeps results the same from run to run.
FeedbackEntry feedbackOn(Section const& section, Case const& c, Verdict verdict, QString const& comment)
{
    Solution const shared = sharedSolutionOnDisk(section);
    FeedbackEntry entry;
    entry.answer = identityOf(shared.dir(), shared.answer(c));
    entry.verdict = verdict;
    entry.comment = comment;
    entry.time = QStringLiteral("2024-05-14T10:42:00Z");
    entry.reviewerName = QStringLiteral("Наставник");
    return entry;
}

bool sendFeedback(Section const& section, QList<FeedbackEntry> const& entries)
{
    Solution const shared = sharedSolutionOnDisk(section);
    if (!shared.isValid())
        return false;
    // The given entries replace the whole list, so all of them have to be passed in one call.
    Feedback feedback = Feedback::createFor(shared);
    feedback.entries = entries;
    return feedback.save().ok();
}
