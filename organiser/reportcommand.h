#pragma once

#include <QString>
#include <QStringList>

struct ReportOptions {
    // The training folder; the current folder when empty.
    QString training;
    // Further solutions folders laid out as the shared one, such as a collect folder.
    QStringList from;
    // The files to write; none when empty.
    QString csvFile;
    // Whether the table holds the texts of the answers too.
    bool csvAnswers = false;
    QString htmlFile;
    // The organiser's review store; "<training>/Отзывы" when empty.
    QString reviewsFolder;
};

// `report [TRAINING] [--from FOLDER]... [--csv FILE [--answers]] [--html FILE] [--reviews FOLDER]`: each
// learner's progress in each section, printed, and written as a table and a page when asked. Gives an
// ExitStatus.
int runReport(ReportOptions const& options);
