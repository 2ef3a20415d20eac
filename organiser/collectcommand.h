#pragma once

#include <QString>
#include <QStringList>

// `collect ARCHIVE_OR_FOLDER... --into FOLDER`: files learners' hand-in archives (and every
// "*.zip" in the folders given) into FOLDER laid out as the shared solutions folder, by the
// merge rules, and says for each archive what became of it. Gives an ExitStatus.
int runCollect(QStringList const& inputs, QString const& intoFolder);
