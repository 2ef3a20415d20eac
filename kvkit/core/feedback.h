#pragma once

#include "answer.h"
#include "kvkit_export.h"
#include "savefile.h"
#include "solution.h"

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

// The mentor's judgement of an entered answer.
enum class Verdict {
    None,
    Passed,
    NotPassed,
};

// "Зачтено", "Не зачтено", or empty for None.
KVKIT_EXPORT QString verdictText(Verdict verdict);
// As the files spell it: "passed", "notPassed", "" (anything else reads as None).
KVKIT_EXPORT QString verdictKey(Verdict verdict);
KVKIT_EXPORT Verdict verdictFromKey(QString const& key);

// The answer a comment is about: a comment is shown only under the very text it was written on.
struct KVKIT_EXPORT AnswerIdentity {
    QUuid caseId;
    int version = 0;
    // SHA-256 of the answer document's bytes, in lower-case hex.
    QString documentSha256;

    bool isValid() const;
    bool operator==(AnswerIdentity const& other) const;
    bool operator!=(AnswerIdentity const& other) const { return !(*this == other); }
};

// SHA-256 (lower-case hex) of the document `name` inside `folder`, read as readFileInside reads
// it (regular file, inside the folder, at most MaxDocumentFileSize bytes); null when it does not
// read.
KVKIT_EXPORT QString documentSha256(QDir const& folder, QString const& name);

// The identity of `answer` of the solution whose documents lie in `folder`, its document as it
// lies now; invalid (no case id) when the answer is not entered or its document does not read.
KVKIT_EXPORT AnswerIdentity identityOf(QDir const& folder, Answer const& answer);
// The same, handing out the document's bytes as they were hashed and their time of last change
// (milliseconds since the epoch, UTC), for a reader that shows the text too and so reads it once.
// Both are left untouched when the identity is invalid.
KVKIT_EXPORT AnswerIdentity identityOf(
    QDir const& folder, Answer const& answer, QByteArray& documentBytes, qint64& lastModified);

// One comment of the mentor on one entered answer.
struct KVKIT_EXPORT FeedbackEntry {
    static FeedbackEntry fromJson(QJsonObject const& object);
    QJsonObject toJson() const;

    AnswerIdentity answer;
    Verdict verdict = Verdict::None;
    // Plain text: paragraphs separated by line ends.
    QString comment;
    // When it was last changed, ISO 8601 in UTC.
    QString time;
    QString reviewerName;
};

// A feedback file has one entry per answer, and a solution holds no more answers than this.
constexpr int MaxFeedbackEntries = MaxSolutionAnswers;

// The mentor's feedback to one learner on one section: the file "<solution file base>.kvfb" beside
// the solution file in the learner's shared solution folder. No listing takes it for a solution.
struct KVKIT_EXPORT Feedback {
    // The feedback file's name for the solution file `solutionFileName` ("Конфликты.kvsol" gives
    // "Конфликты.kvfb").
    static QString fileNameFor(QString const& solutionFileName);
    // For `solution`: its section id, user name, folder and feedback file name; no entries.
    static Feedback createFor(Solution const& solution);

    QString filePath() const;
    // The entry about `answer`, null when there is none.
    FeedbackEntry const* entryFor(AnswerIdentity const& answer) const;

    QJsonObject toJson() const;
    // Takes the section id, the user name and the entries of a feedback file's top-level object;
    // false (nothing taken) without a section id or user name, or with more than
    // MaxFeedbackEntries entries.
    bool readRecord(QJsonObject const& object);
    WriteResult save() const;

    QUuid sectionId;
    QString userName;
    QString dirPath;
    QString fileName;
    QList<FeedbackEntry> entries;
};

// What reading the feedback file beside a solution gave.
struct KVKIT_EXPORT FeedbackRead {
    enum State {
        // No file by that name: nothing was sent yet.
        Absent,
        Read,
        // There, but not to be used; `problem` says why in a few Russian words.
        Refused,
    };
    State state = Absent;
    QString problem;
    Feedback feedback;
};

// Reads the feedback file beside `solution` (in its folder): through the bounded reader (regular
// file, at most MaxRecordFileSize bytes, not waited on), never through a link that leads out of
// the folder, and only when it is for the solution's user and section.
KVKIT_EXPORT FeedbackRead readFeedbackFor(Solution const& solution);

// An entry of a feedback file that is not shown, and why.
struct IgnoredFeedback {
    FeedbackEntry entry;
    QString reason;
};

// The entries of `feedback` that are about the learner's current answers of `solution`, in the
// order of the solution's answers: the same case, an entered answer of the same version, and its
// document, as it lies in the solution's folder now, of the same SHA-256. Everything else is
// not shown and goes to `ignored` (when given) with its reason.
KVKIT_EXPORT QList<FeedbackEntry> shownFeedback(
    Solution const& solution, Feedback const& feedback, QList<IgnoredFeedback>* ignored = nullptr);
