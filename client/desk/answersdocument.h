#pragma once

#include <QDate>
#include <QString>

struct Section;
struct Solution;
class QTextDocument;

// The learner's own answers to one section, to read, print or keep: the section's name, the
// learner's name and the date, then for each case its name, the question, the learner's answer
// and the mentor's answer. A text that cannot be read is named as missing; the rest is printed.
// Pictures are left out: the document is for reading the texts side by side.
void fillAnswersDocument(QTextDocument* document, Section const& section, Solution const& solution,
    QString const& userName, QDate const& date);
