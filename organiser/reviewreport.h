#pragma once

#include "report.h"
#include "reviewstore.h"

#include <QString>

// Takes the reviews of `store` into the rows of `report`: each row gets the reviews of the
// learner's entered answers as their documents stand now, counted by verdict. Every feedback file
// beside a solution in the shared folder `sharedFolder` that does not read, or does not say what
// the store says was sent (a learner can write into their own folder), becomes a note; it changes
// no count.
void addReviews(Report& report, ReviewStore const& store, QString const& sharedFolder);

// "Отзывов", "Зачтено", "Не зачтено": the columns the overview appends.
QStringList reviewColumns();
// The row's values in those columns.
QStringList reviewFields(ReportRow const& row);
