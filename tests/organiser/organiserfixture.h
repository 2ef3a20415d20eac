#pragma once

#include "answer.h"
#include "case.h"
#include "section.h"
#include "solution.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What one run of the organiser's tool gave.
struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
    // The output's lines, without the line ends.
    QStringList lines() const;
};

// Runs the built praxel-organiser with `arguments` in the folder `workingFolder`. A run that has
// not ended within two minutes (one that waits on a file for ever) is stopped and gives exit
// code -1.
ToolRun runOrganiser(QStringList const& arguments, QString const& workingFolder = QString());
// The same through another program that starts the tool, such as setpriv: `launcher` with
// `launcherArguments`, then the tool's path and `arguments`.
ToolRun runOrganiserThrough(QString const& launcher, QStringList const& launcherArguments,
    QStringList const& arguments, QString const& workingFolder = QString());

// A small UTF-8 HTML document of one paragraph, `text` escaped as the client writes typed text.
QByteArray htmlDocument(QString const& text);

// A training folder as the client runs in: "Settings.json" naming "sections", "shared/solutions"
// and "shared/Groups.json", each made on demand.
class TrainingFixture {
public:
    TrainingFixture();
    ~TrainingFixture();
    TrainingFixture(TrainingFixture const&) = delete;
    TrainingFixture& operator=(TrainingFixture const&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(QString const& name) const { return m_dir.filePath(name); }
    QString sharedPath() const { return filePath(QStringLiteral("shared/solutions")); }

    // Writes "Settings.json" with the shared folder and the groups file named (or not).
    void writeSettings(bool withSharedFolder = true, bool withGroups = true);
    // A section in "sections/<folderName>/<baseName>.kvs" with one case per name, each with its two
    // documents; the section file is written.
    Section addSection(QString const& folderName, QString const& name, QStringList const& caseNames);
    // Writes the groups file: each group a name and its user names.
    void writeGroups(QList<QPair<QString, QStringList>> const& groups);
    // A solution of `userName` to `section` in `root`/<user>/<base>, with the given answers (case,
    // version, text of the document).
    Solution addSolution(QString const& root, QString const& userName, Section const& section,
        QList<QPair<Case, QPair<int, QString>>> const& answers);

private:
    QTemporaryDir m_dir;
};
