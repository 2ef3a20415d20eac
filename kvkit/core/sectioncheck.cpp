/*
 * Looks for faults in section files and words each as a message for the person who has to mend it.
 * A check of a file on disk and a check of a record still being edited both build a SectionChecker
 * for one use and meet in runOn, which goes through the id, the name, the cases in order and then
 * the total document. Each finding is stamped with the case being looked at, and names already
 * taken by earlier documents are remembered so that a clash is told at the later one. The folder
 * check repeats this for each section file and also compares ids between files, which no single
 * check can do.
 */
#include "sectioncheck.h"

#include "boundedfile.h"
#include "case.h"
#include "feedback.h"
#include "fileutils.h"
#include "htmlfile.h"
#include "htmltext.h"
#include "listing.h"
#include "pathnames.h"
#include "recordcheck.h"
#include "section.h"
#include "solution.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

QString const noSectionId = QStringLiteral("у раздела нет идентификатора \"id\" (или это не UUID)");
QString const noSectionName = QStringLiteral("у раздела нет названия \"name\"");
QString const sameSectionId = QStringLiteral(
    "идентификатор раздела %1 уже есть у раздела в файле %2; ответы учеников двух разделов "
    "смешаются — откройте в редакторе разделов тот из них, на который ученики ещё не отвечали: "
    "редактор предложит дать ему новый идентификатор");
QString const caseNotAnObject = QStringLiteral("кейс %1: запись не объект JSON");
QString const caseWithoutName = QStringLiteral("кейс %1: нет названия");
QString const caseWithoutId = QStringLiteral("кейс %1: нет идентификатора (или это не UUID)");
QString const sameCaseId = QStringLiteral("кейс %1: тот же идентификатор, что у кейса %2");
QString const documentNotNamed = QStringLiteral("кейс %1: не указан %2");
// From here to pictureUndecodable, %1 takes a finished label ("кейс 3" or "раздел") rather than a
// bare number, so that the same text serves a case and the section itself.
QString const fileMissing = QStringLiteral("%1: %2 «%3» не найден");
QString const fileLeadsOut = QStringLiteral("%1: %2 «%3» ведёт за пределы папки раздела");
QString const fileUnusable = QStringLiteral("%1: %2 не читается: %3");
QString const documentEmpty = QStringLiteral("%1: %2 пуст");
QString const documentTooComplex = QStringLiteral(
    "%1: %2 слишком сложен для показа (вложенность или число элементов), программа его не покажет");
QString const documentWithoutMarkup = QStringLiteral(
    "%1: %2 — простой текст без HTML-разметки, программа ученика его не покажет; сохраните его "
    "как HTML (например, в редакторе разделов) или начните с <html><body>");
QString const pictureUndecodable = QStringLiteral("%1: %2 не распознаётся как PNG, JPEG, GIF или BMP");
QString const questionDocument = QStringLiteral("документ вопроса");
QString const answerDocument = QStringLiteral("документ ответа наставника");
QString const questionPicture = QStringLiteral("рисунок к вопросу");
QString const answerPicture = QStringLiteral("рисунок к ответу наставника");
QString const totalDocument = QStringLiteral("итоговый документ");
QString const caseLabel = QStringLiteral("кейс %1");
QString const sectionOutsideFolder
    = QStringLiteral("файл достижим только по ссылке, ведущей за пределы папки разделов");
QString const sectionLabel = QStringLiteral("раздел");
QString const sharedDocument
    = QStringLiteral("%1: %2 «%3» — тот же файл, что %4 %5; при сохранении в редакторе "
                     "один текст затрёт другой — дайте каждому документу своё имя");
QString const sharedAnswerDocument = QStringLiteral(
    "кейс %1: документ ответа наставника «%2» — тот же файл, что у кейса %3; в него запишутся "
    "оба ответа наставника, а в папке решения ученика — оба его ответа, и один затрёт "
    "другой — дайте каждому кейсу свой документ ответа");
QString const answerNamedLikeSolution = QStringLiteral(
    "кейс %1: документ ответа наставника «%2» назван так же, как файл решения этого раздела; "
    "ответ ученика на этот кейс запишется поверх файла решения — дайте документу другое имя");
QString const answerNamedLikeFeedback = QStringLiteral(
    "кейс %1: документ ответа наставника «%2» назван так же, как файл отзыва наставника этого "
    "раздела; отзывы ученикам по этому разделу не будут отправлены — дайте документу другое имя");
// These three are in the genitive because they end sharedDocument as its %5: "… тот же файл, что
// документ вопроса кейса 2".
QString const ofCase = QStringLiteral("кейса %1");
QString const ofThisCase = QStringLiteral("этого кейса");
QString const ofSection = QStringLiteral("раздела");

// One document name of the section: which case (0 for the section itself) and which of its
// documents gives it.
struct DocumentSlot {
    // Zero is free to mean the section because cases are numbered from 1.
    int caseNumber = 0;
    QString what;
};

// Holds the state of one check. Neither the problems nor the claimed names are cleared between
// runs, so a second run on the same object would report every document name as taken by itself.
class SectionChecker {
public:
    explicit SectionChecker(QString const& sectionFilePath)
        : sectionFile(QFileInfo(sectionFilePath).absoluteFilePath())
        , folder(QFileInfo(sectionFilePath).absoluteDir())
        , solutionFileKey(nameKey(solutionFileNameOf(sectionFile)))
        , feedbackFileKey(nameKey(Feedback::fileNameFor(solutionFileNameOf(sectionFile))))
    {
    }

    QList<SectionProblem> run()
    {
        QJsonObject object;
        QString problem;
        if (!readRecordForCheck(sectionFile, object, problem)) {
            add(sectionFile, problem);
            // Without a record there is nothing more to look at, so an unreadable file yields this
            // single problem.
            return problems;
        }
        return runOn(object);
    }

    // The check of `object` in place of the section file, with `documents` in place of theirs.
    QList<SectionProblem> runOn(QJsonObject const& object, QHash<QString, QString> const& documents = {})
    {
        // Must be set before the cases are walked, since checkDocument looks here first.
        givenDocuments = documents;
        // A missing id, one that is not a string and a malformed one all end as the null QUuid.
        // This and the empty name below are the two conditions on which Section::open refuses a
        // record it could read; here the check goes on, so that all faults are told at once.
        if (QUuid(object.value(QStringLiteral("id")).toString()).isNull())
            add(sectionFile, noSectionId);
        if (object.value(QStringLiteral("name")).toString().isEmpty())
            add(sectionFile, noSectionName);
        checkCases(object.value(QStringLiteral("cases")).toArray());
        // Back to zero, or problems of the total document would carry the number of the last case.
        currentCase = 0;
        QString const total = object.value(QStringLiteral("totalFileName")).toString();
        if (!total.isEmpty()) {
            // Claimed after all cases, so in a clash the total document is the one reported: if it
            // shares "a.html" with the question of case 2, the message begins with "раздел" and
            // ends with "кейса 2".
            claimName(DocumentSlot { 0, totalDocument }, total);
            checkDocument(sectionLabel, totalDocument, total);
        }
        return problems;
    }

private:
    void add(QString const& filePath, QString const& text)
    {
        problems.append(SectionProblem { filePath, text, currentCase });
    }

    void checkCases(QJsonArray const& cases)
    {
        // Maps an id to the number of the first case that has it. With ids A, none, A, A, case 2
        // is told to lack an id, and cases 3 and 4 are both told to repeat case 1.
        QHash<QUuid, int> numbers;
        for (int i = 0; i < cases.size(); ++i) {
            int const number = i + 1;
            // Set before the entry is examined, so that even one that is not an object is reported
            // under its number.
            currentCase = number;
            if (!cases.at(i).isObject()) {
                add(sectionFile, caseNotAnObject.arg(number));
                continue;
            }
            Case const c = Case::fromJson(cases.at(i).toObject());
            // A case listed twice is one fault, told by its id, not another for the documents it repeats.
            bool const listedBefore = !c.id.isNull() && numbers.contains(c.id);
            // The null id is handled first and never stored; otherwise cases without an id would
            // pass for repeats of each other.
            if (c.id.isNull())
                add(sectionFile, caseWithoutId.arg(number));
            else if (listedBefore)
                add(sectionFile, sameCaseId.arg(number).arg(numbers.value(c.id)));
            else
                numbers.insert(c.id, number);
            if (c.name.trimmed().isEmpty())
                add(sectionFile, caseWithoutName.arg(number));
            if (!listedBefore)
                claimCaseNames(number, c);
            // A repeated case still has its files checked; only the claiming of its names is
            // skipped.
            checkCase(number, c);
        }
    }

    void checkCase(int number, Case const& c)
    {
        QString const label = caseLabel.arg(number);
        if (c.questionFileName.isEmpty())
            add(sectionFile, documentNotNamed.arg(number).arg(questionDocument));
        else
            checkDocument(label, questionDocument, c.questionFileName);
        if (c.answerFileName.isEmpty())
            add(sectionFile, documentNotNamed.arg(number).arg(answerDocument));
        else
            checkDocument(label, answerDocument, c.answerFileName);
        // Pictures are optional: an empty name is no problem, unlike that of a document.
        if (!c.questionImage.fileName.isEmpty())
            checkPicture(label, questionPicture, c.questionImage.fileName);
        if (!c.answerImage.fileName.isEmpty())
            checkPicture(label, answerPicture, c.answerImage.fileName);
    }

    static QString solutionFileNameOf(QString const& sectionFilePath)
    {
        // Only the path is filled in. Asking Solution for the name avoids a second copy of the
        // naming rule, which could drift apart from the one used to make solutions.
        Section section;
        section.filePath = sectionFilePath;
        return Solution::createSolution(section).fileName;
    }

    // One key for the names that are one file on Windows, where documents are saved and shared.
    static QString nameKey(QString const& name) { return windowsPathKey(QDir::cleanPath(name)); }

    void claimCaseNames(int number, Case const& c)
    {
        // Empty names are not claimed, or two cases without a document would seem to share a file.
        // The question goes first, so when both documents of a case have one name, the answer is
        // the one reported.
        if (!c.questionFileName.isEmpty())
            claimName(DocumentSlot { number, questionDocument }, c.questionFileName);
        if (c.answerFileName.isEmpty())
            return;
        // The learner's answer document takes the mentor's answer document's name in the
        // solution folder, beside the solution file.
        if (nameKey(c.answerFileName) == solutionFileKey)
            add(sectionFile, answerNamedLikeSolution.arg(QString::number(number), c.answerFileName));
        // The mentor's feedback is written there too, and never over a learner's answer.
        if (nameKey(c.answerFileName) == feedbackFileKey)
            add(sectionFile, answerNamedLikeFeedback.arg(QString::number(number), c.answerFileName));
        claimName(DocumentSlot { number, answerDocument }, c.answerFileName);
    }

    // Names the document that an earlier one of the section also names: the editor saves each
    // into its own file.
    void claimName(DocumentSlot const& slot, QString const& name)
    {
        QString const key = nameKey(name);
        auto const earlier = documentSlots.constFind(key);
        // The first claimant keeps the name. Three documents with one name therefore give two
        // problems, both pointing to the first.
        if (earlier == documentSlots.constEnd()) {
            documentSlots.insert(key, slot);
            return;
        }
        DocumentSlot const& first = *earlier;
        // Two answers clashing has a wider effect than other clashes, since the learner's answers
        // take these names too, so it has its own text. The numbers are turned into strings to
        // fill all places in one arg call: with chained calls, a file name containing "%1" would
        // itself be filled in.
        if (slot.what == answerDocument && first.what == answerDocument
            && slot.caseNumber != first.caseNumber)
            add(sectionFile,
                sharedAnswerDocument.arg(
                    QString::number(slot.caseNumber), name, QString::number(first.caseNumber)));
        else
            add(sectionFile,
                sharedDocument.arg(slot.caseNumber == 0 ? sectionLabel : caseLabel.arg(slot.caseNumber),
                    slot.what, name, first.what, ownerOf(first, slot)));
    }

    static QString ownerOf(DocumentSlot const& first, DocumentSlot const& slot)
    {
        // The owner is told from the point of view of the later document: a question of case 3
        // named like the answer of case 1 gives "кейса 1", while two documents of case 3 give
        // "этого кейса".
        if (first.caseNumber == 0)
            return ofSection;
        return first.caseNumber == slot.caseNumber ? ofThisCase : ofCase.arg(first.caseNumber);
    }

    // The bytes of a file the section names, or null after a problem was added.
    QByteArray namedFile(QString const& label, QString const& what, QString const& name, qint64 maxSize)
    {
        QString const path = pathInside(folder, name);
        // A name that leads out is reported against the section file, which is where it has to be
        // changed, and nothing is read.
        if (path.isNull()) {
            add(sectionFile, fileLeadsOut.arg(label, what, name));
            return QByteArray();
        }
        QFileInfo const info(path);
        // exists() follows links, so it is false for a link whose target is gone. Such a link is
        // not reported as missing but goes on to the reader, whose own reason is then shown.
        if (!info.exists() && !info.isSymLink()) {
            add(sectionFile, fileMissing.arg(label, what, name));
            return QByteArray();
        }
        QString problem;
        QByteArray const bytes = readFileForCheck(path, maxSize, problem);
        // Tests for null, not for empty: null stands for a failed read, while empty content is
        // left to the caller to judge.
        if (bytes.isNull())
            add(path, fileUnusable.arg(label, what, problem));
        return bytes;
    }

    void checkDocument(QString const& label, QString const& what, QString const& name)
    {
        QString html;
        auto const given = givenDocuments.constFind(name);
        // A given text stands in for the file, which need not exist yet. It is looked up by the
        // name exactly as the record spells it. A name leading out of the folder takes the other
        // branch even when a text was given, so that namedFile reports it.
        if (given != givenDocuments.constEnd() && !pathInside(folder, name).isNull()) {
            html = *given;
        } else {
            QByteArray const bytes = namedFile(label, what, name, MaxDocumentFileSize);
            if (bytes.isNull())
                return;
            html = decodeHtml(bytes);
        }
        // An empty document is told as empty, not as plain text.
        DocumentRefusal const refusal = documentRefusal(html);
        // The branches exclude each other, so a document that was read gets at most one problem.
        if (!htmlShowsSomething(html))
            add(pathInside(folder, name), documentEmpty.arg(label, what));
        else if (refusal == DocumentRefusal::NoMarkup)
            add(pathInside(folder, name), documentWithoutMarkup.arg(label, what));
        else if (refusal == DocumentRefusal::TooComplex)
            add(pathInside(folder, name), documentTooComplex.arg(label, what));
    }

    void checkPicture(QString const& label, QString const& what, QString const& name)
    {
        QByteArray const bytes = namedFile(label, what, name, MaxPictureFileSize);
        // A null result has been reported by namedFile already; testing it here keeps one fault
        // from being told twice.
        if (!bytes.isNull() && !hasPictureHeader(bytes))
            add(pathInside(folder, name), pictureUndecodable.arg(label, what));
    }

    static bool hasPictureHeader(QByteArray const& bytes)
    {
        // Only the first bytes are compared and nothing is decoded, so a picture damaged further
        // on passes.
        return bytes.startsWith(QByteArray::fromHex("89504e470d0a1a0a")) || bytes.startsWith("\xff\xd8\xff")
            || bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") || bytes.startsWith("BM");
    }

    // Must stay declared before the two keys: members are initialised in the order of declaration,
    // and both keys are computed from this path.
    QString const sectionFile;
    QDir const folder;
    QString const solutionFileKey;
    QString const feedbackFileKey;
    // Keyed by nameKey, so "x/../a.html" and "a.html" meet in one entry.
    QHash<QString, DocumentSlot> documentSlots;
    QHash<QString, QString> givenDocuments;
    int currentCase = 0;
    QList<SectionProblem> problems;
};

// The section id of a file that reads, or the null id.
QUuid sectionIdOf(QString const& sectionFilePath)
{
    QJsonObject object;
    QString problem;
    // The reason is dropped because checkSectionFolder has already had it from checkSection.
    if (!readRecordForCheck(sectionFilePath, object, problem))
        return QUuid();
    return QUuid(object.value(QStringLiteral("id")).toString());
}

} // namespace

QList<SectionProblem> checkSection(QString const& sectionFilePath)
{
    return SectionChecker(sectionFilePath).run();
}

QList<SectionProblem> checkEditedSection(
    QString const& sectionFilePath, QJsonObject const& record, QHash<QString, QString> const& documents)
{
    // The section file itself is not read here. Its path still gives the folder for documents not
    // in `documents` and for pictures, and the solution and feedback names that answers must not
    // take.
    return SectionChecker(sectionFilePath).runOn(record, documents);
}

QList<SectionProblem> checkSectionFolder(QString const& folder)
{
    QList<SectionProblem> problems;
    // Lives through the whole walk, so equal ids are found across subfolders as well as within one
    // folder.
    QHash<QUuid, QString> firstFileOfId;
    walkFolders(folder, [&folder, &problems, &firstFileOfId](QString const& path) {
        for (QFileInfo const& file : filesInNameOrder(QDir(path), QStringLiteral("*.kvs"))) {
            QString const filePath = file.absoluteFilePath();
            if (leadsOutOfSectionsFolder(folder, filePath)) {
                problems.append(SectionProblem { filePath, sectionOutsideFolder });
                // Skipped before it is opened, and its id is not entered, so no other section is
                // told to repeat it.
                continue;
            }
            problems.append(checkSection(filePath));
            QUuid const id = sectionIdOf(filePath);
            // Files without a usable id are not compared, or each of them after the first would be
            // reported as a duplicate.
            if (id.isNull())
                continue;
            // The file met first keeps the id: if a.kvs, b.kvs and c.kvs share one, the last two
            // each get a problem naming a.kvs.
            if (firstFileOfId.contains(id))
                problems.append(SectionProblem { filePath,
                    sameSectionId.arg(id.toString(), QDir::toNativeSeparators(firstFileOfId.value(id))) });
            else
                firstFileOfId.insert(id, filePath);
        }
    });
    return problems;
}

bool leadsOutOfSectionsFolder(QString const& folder, QString const& filePath)
{
    QDir const sections(folder);
    // pathInside takes a name relative to the folder, so the path is converted first: under "/s",
    // "/s/a/x.kvs" becomes "a/x.kvs", while "/t/x.kvs" becomes "../t/x.kvs", which leads out.
    return pathInside(sections, sections.relativeFilePath(filePath)).isNull();
}

QString sectionOutsideFolderText()
{
    // The constant is local to this source file; callers elsewhere get the same wording as
    // checkSectionFolder uses through this function.
    return sectionOutsideFolder;
}
