/*
 * Sends the changed reviews to the learners and reports the outcome line by line. The training
 * folder, the shared solutions folder and the review store are checked in that order, and a
 * failure of any of them ends the command before something is sent. The sending itself is done by
 * the store, which returns one delivery per attempt and the result of recording what was sent.
 * Section and case names are looked up only to make the lines readable.
 */
#include "sendreviewscommand.h"

#include "console.h"
#include "reviewstore.h"
#include "section.h"
#include "training.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

QString const noTrainingFolder = QStringLiteral("Папка обучения не найдена: %1");
QString const noSolutionsFolder = QStringLiteral("Папка для ответов \"solutionsPath\" не указана или её нет: "
                                                 "отзывы некуда отправить");
QString const storeUnreadable = QStringLiteral("%1: %2");
QString const heading = QStringLiteral("Отправка отзывов (хранилище отзывов %1)");
QString const nothingToSend = QStringLiteral("Изменённых отзывов нет, отправлять нечего.");
QString const sentLine = QStringLiteral("«%1», раздел «%2»: отзыв отправлен (%3)");
QString const notSentLine = QStringLiteral("«%1», раздел «%2»: отзыв НЕ отправлен: %3");
// All four texts go in with one arg() call, so a percent sign followed by a digit in a name is not
// taken for a place marker.
QString const conflictLine = QStringLiteral("«%1», раздел «%2», кейс «%3»: у отзыва есть второй вариант "
                                            "(%4), он не отправлен, пока наставники не выберут один");
QString const storeNotSaved = QStringLiteral("Не удалось записать в хранилище отзывов, что отправлено: %1");
QString const writeFailed = QStringLiteral("запись не удалась");
QString const summary = QStringLiteral("Отправлено: %1, не отправлено: %2.");
QString const unnamedCase = QStringLiteral("кейс без названия");

// Sections and case names by id, to name them in the lines.
struct Names {
    // Case names of all sections share one table, so a case can be named without knowing its
    // section; should an id occur twice, the later name wins.
    QHash<QUuid, QString> sections;
    QHash<QUuid, QString> cases;

    explicit Names(QList<Section> const& found)
    {
        for (Section const& section : found) {
            sections.insert(section.id, section.name);
            for (Case const& c : section.cases)
                cases.insert(c.id, c.name.trimmed().isEmpty() ? unnamedCase : c.name);
        }
    }
    // An id that no section here has, as when a section was removed, is shown as the id itself, so
    // the line still says what it is about.
    QString section(QUuid const& id) const { return sections.value(id, id.toString()); }
    QString caseName(QUuid const& id) const { return cases.value(id, id.toString()); }
};

// A folder given by the user is resolved against the current folder, not against the training
// folder; the default one depends on the training folder.
QString storeFolder(Training const& training, QString const& reviewsFolder)
{
    return reviewsFolder.isEmpty() ? ReviewStore::defaultFolder(training.folder)
                                   : QFileInfo(reviewsFolder).absoluteFilePath();
}

} // namespace

int runSendReviews(QString const& trainingFolder, QString const& reviewsFolder)
{
    Training const training = Training::open(trainingFolder);
    if (!QFileInfo(training.folder).isDir()) {
        printError(noTrainingFolder.arg(QDir::toNativeSeparators(training.folder)));
        return BadUsage;
    }
    QString const shared = training.solutionsFolder();
    // The test for an empty path stands on its own because it means the setting gave no folder at
    // all; both cases get the same message.
    if (shared.isEmpty() || !QFileInfo(shared).isDir()) {
        printError(noSolutionsFolder);
        return ProblemsFound;
    }
    ReviewStore store(storeFolder(training, reviewsFolder));
    QString problem;
    // Stops here, since the store could not tell what has changed or was already sent.
    if (!store.load(problem)) {
        printError(storeUnreadable.arg(QDir::toNativeSeparators(store.filePath()), problem));
        return ProblemsFound;
    }
    printLine(heading.arg(QDir::toNativeSeparators(store.folder())));
    Names const names(Section::findAll(training.sectionsFolder()));
    // Conflicts are only listed. They do not count as failed deliveries and leave the exit status
    // as it is.
    for (ReviewEntry const& conflict : store.conflicts())
        printLine(conflictLine.arg(conflict.userName, names.section(conflict.sectionId),
            names.caseName(conflict.review.answer.caseId), conflict.review.reviewerName));
    ReviewSending const sending = store.send(shared);
    if (sending.deliveries.isEmpty())
        printLine(nothingToSend);
    int failed = 0;
    for (ReviewDelivery const& delivery : sending.deliveries) {
        if (delivery.ok()) {
            printLine(sentLine.arg(delivery.userName, names.section(delivery.sectionId),
                shownPath(delivery.filePath, training.folder)));
        } else {
            ++failed;
            printLine(
                notSentLine.arg(delivery.userName, names.section(delivery.sectionId), delivery.problem));
        }
    }
    // When nothing was delivered there is nothing to record, so the result of saving is ignored:
    // with 3 deliveries and 3 failures, or with none at all, this is true. With 3 and 1 the store
    // must have been saved.
    bool const stored = sending.deliveries.size() == failed || sending.stored.ok();
    if (!stored) {
        // The reason is taken from the store's own problem if it has one, then from the failure of
        // the write, and the general text fills in when that is empty.
        QString const reason = sending.stored.problem.isNull()
            ? writeFailureText(sending.stored.written.failure)
            : sending.stored.problem;
        printError(storeNotSaved.arg(reason.isEmpty() ? writeFailed : reason));
    }
    // With 5 deliveries of which 2 failed it reads 3 sent and 2 not sent.
    printLine(summary.arg(sending.deliveries.size() - failed).arg(failed));
    // Reviews that arrived but could not be recorded as sent also give ProblemsFound.
    return failed == 0 && stored ? AllWell : ProblemsFound;
}
