#pragma once

#include "section.h"
#include "solution.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One answer a fixture learner gave: to the case of that index, entered or interim.
struct GivenAnswer {
    int caseIndex = 0;
    QString text;
    bool entered = true;
};

// A training as an organiser reviews it: "Settings.json" naming "sections", "shared/solutions" and
// "shared/Groups.json".
class ReviewTraining {
public:
    ReviewTraining();

    QString path() const { return m_dir.path(); }
    QString filePath(QString const& name) const { return m_dir.filePath(name); }
    QString settingsPath() const { return filePath(QStringLiteral("Settings.json")); }
    QString sharedPath() const { return filePath(QStringLiteral("shared/solutions")); }
    QString storeFolder() const { return filePath(QStringLiteral("Отзывы")); }

    // A section "sections/<folderName>/<folderName>.kvs" with a case per name, each with its two
    // documents ("Вопрос: <name>", "Наставник: <name>").
    Section addSection(QString const& folderName, QString const& name, QStringList const& caseNames);
    // Each group a name and its user names.
    void writeGroups(QList<QPair<QString, QStringList>> const& groups);
    // The learner's solution to `section` in `root`/<user>/<section folder>, each answer's document
    // a paragraph of its text.
    Solution addSolution(QString const& root, QString const& userName, Section const& section,
        QList<GivenAnswer> const& answers);

private:
    QTemporaryDir m_dir;
};

// A small UTF-8 HTML document of one paragraph, as the client writes typed text.
QByteArray paragraphDocument(QString const& text);
