#pragma once

#include "group.h"

#include <QList>
#include <QUuid>

// The groups offered at login: the local groups file merged with the shared one named by the
// settings, narrowed to the allowed groups. Filled once at start-up.
namespace GroupRegistry {

// Rebuilds the list from the groups files; with shared groups in use it also rewrites the
// local copy with what was merged. The shared file is read on the share thread and waited for
// a few seconds, the event loop running without user input; one not read by then counts as
// unreachable.
void loadGroups();

QList<Group> const& groups();

// The group with `id`, or an empty group (null id, no name, no members).
Group const& groupById(QUuid const& id);

} // namespace GroupRegistry
