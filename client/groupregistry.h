#pragma once

#include "group.h"

#include <QList>
#include <QUuid>

// The groups offered at login: the local groups file merged with the shared one named by the
// settings, narrowed to the allowed groups. Filled once at start-up.
namespace GroupRegistry {

// Rebuilds the list from the groups files; with shared groups in use it also rewrites the
// local copy with what was merged.
void loadGroups();

QList<Group> const& groups();

// The group with `id`, or an empty group (null id, no name, no members).
Group const& groupById(QUuid const& id);

} // namespace GroupRegistry
