#pragma once

#include <QString>

// The number of recipients of the named group, counted by walking its addresses on a
// connection of its own. 0 for an empty name, an unknown group or a database that
// does not open. Exact for any size: nothing caps the count.
qint64 CountGroupAddresses(const QString &groupName);
