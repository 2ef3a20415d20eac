#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct Section;

// Data the benchmark programs make for themselves: sections with pictures, solutions, settings.
namespace BenchData {

// "Settings.json" in `folder` naming the sections and the shared solutions folder (either may be
// empty); the login is by login name.
bool writeSettings(QString const& folder, QString const& sectionsPath, QString const& solutionsPath);

// A section file "<name>.kvs" in `folder` (made when missing) with `cases` cases, each with
// question and answer documents and a picture above the question. Returns the file's path.
QString makeSection(QString const& folder, QString const& name, int cases);

// `count` solutions of `user` in `placeFolder`/user, each with `answers` final answers; with
// `extraAnswers` > 0 the first `changed` solutions hold that many more answers (those made
// locally since the last sync). The section ids follow from the index, so two places made by
// this function hold partners.
bool makeSolutions(QString const& placeFolder, QString const& user, int count, int answers, int changed = 0,
    int extraAnswers = 0);

// "Settings.json" as writeSettings, naming the groups file `groupsPath` too.
bool writeSettingsWithGroups(QString const& folder, QString const& sectionsPath, QString const& solutionsPath,
    QString const& groupsPath);

// The solutions of `user` in `placeFolder`/user, one to each of `sections`, laid out as the
// client lays them out: most cases answered with a document each, most answers final, the last
// one or two of an unfinished section interim, some sections done to the end. `seed` makes the
// learners differ.
bool makeLearnerSolutions(
    QString const& placeFolder, QString const& user, QList<Section> const& sections, int seed);

// A document of a few paragraphs of Russian text, `seed` making it differ from the others.
QByteArray documentHtml(int seed);

// Median of the values, in place.
double median(QList<double> values);

} // namespace BenchData
