#pragma once

#include <QString>

// Which file system held the shared solutions folder at the last login that found the user's
// folder there, kept in "localData/SharedFolder.json". A share whose server is not mounted leaves
// its bare mount point, an empty folder of the local disk: with this record the login tells it
// from a new, empty solutions folder, and nothing is written under the mount point.
namespace KnownShare {

QString fileName();

// The file system recorded for `solutionsPath` in the working folder's data folder
// `localDataPath`; empty when none is, or the record names another solutions folder.
QString recordedFileSystem(QString const& localDataPath, QString const& solutionsPath);

// Records `fileSystem` for `solutionsPath`, through the atomic writer; false when it could not be
// written (the next login then judges without it, as before the first record).
bool record(QString const& localDataPath, QString const& solutionsPath, QString const& fileSystem);

} // namespace KnownShare
