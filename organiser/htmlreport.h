#pragma once

#include "report.h"

#include <QString>

// One self-contained page, readable in a browser and printable: the overview table, then for each
// learner and section every case's name, the learner's answer and the mentor's answer, and apart
// from them the answers to cases the section no longer has. Every text taken from a file is
// escaped, so markup in an answer shows as text and runs nothing. Documents are read one at a
// time as the page is written. False when the file could not be written.
bool writeHtmlReport(Report const& report, QString const& path);
