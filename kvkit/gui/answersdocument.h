#pragma once

#include "feedback.h"
#include "kvkitgui_export.h"
#include "section.h"
#include "solution.h"

#include <QDate>
#include <QDir>
#include <QList>
#include <QString>

#include <memory>

#include <QTextDocument>

// One learner's answers to one section, to read, print or keep: the section's name, the
// learner's name and the date, then for each case its name, the question, the learner's answer,
// the mentor's feedback on it when there is one, and the mentor's answer. A text that cannot be
// read is named as missing; the rest is printed. Pictures are left out: the document is for
// reading the texts side by side. The learner's program and the organiser's both make it here.
struct AnswersContent {
    Section section;
    Solution solution;
    // Where the solution's answer documents lie (the solution's own folder, or a copy of it).
    QDir documents;
    // The entries shown under the answers (shownFeedback of feedback.h); an entry whose case has
    // no entered answer in `solution` is not printed.
    QList<FeedbackEntry> feedback;
    QString userName;
    QDate date;
};

KVKITGUI_EXPORT void fillAnswersDocument(QTextDocument* document, AnswersContent const& content);

// A document that takes pictures and style sheets only from the section's folder, in the
// printed font, filled as above.
KVKITGUI_EXPORT std::unique_ptr<QTextDocument> makeAnswersDocument(AnswersContent const& content);

// Writes `document` as an A4 PDF with selectable text. The file at `path` is replaced only by a
// complete PDF: on any failure it stays as it was (or absent) and the result is false.
KVKITGUI_EXPORT bool writeAnswersPdf(QTextDocument* document, QString const& path, QString const& title);

// Takes the explicit font sizes out of a document, so that it is shown (or printed) at the size
// of what holds it.
KVKITGUI_EXPORT void clearFontSizes(QTextDocument* document);
