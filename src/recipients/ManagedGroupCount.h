#pragma once

#include <QtGlobal>

// The number of recipients of the group manager's current group (the text of its group
// list), counted on a connection of its own; 0 when no group is chosen, the group is
// not found or no manager is open. Nothing caps the count.
qint64 CountManagedGroupAddresses();
