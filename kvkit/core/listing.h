#pragma once

#include "kvkit_export.h"

#include <QDir>
#include <QFileInfoList>
#include <QString>

#include <functional>

// Listings are made in name order, as the target platform's file system gives them; a Linux
// file system gives an arbitrary order, which would shuffle lists from one machine to the next.
KVKIT_EXPORT QDir::SortFlags nameOrder();

// The files in `dir` whose names match `pattern` (a wildcard such as "*.kvs"), in name order.
KVKIT_EXPORT QFileInfoList filesInNameOrder(QDir const& dir, QString const& pattern);

// Calls `visit` with `folder` exactly as passed, then, depth first and in name order, with the
// absolute path of every subfolder below it. A folder reached again through a link is skipped,
// so a link back up the tree cannot make the walk endless, and so is a link leading out of
// `folder`.
KVKIT_EXPORT void walkFolders(QString const& folder, std::function<void(QString const&)> const& visit);
