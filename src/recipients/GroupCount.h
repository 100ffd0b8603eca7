#pragma once

#include <QString>

// A group's number of recipients, or why the database could not count them.
struct GroupCount
{
    // A bare number is a count that worked.
    GroupCount(qint64 n = 0) : count(n) {}   // NOLINT(google-explicit-constructor)

    qint64 count = 0;
    // The message for a database that did not open or whose rows could not be read
    // (GroupDatabase::OpenFailureMessage, ReadFailureMessage, without a consequence);
    // "" when the count worked.
    QString failure;
};

// The number of recipients of the named group, counted by walking its addresses on a
// connection of its own. 0 for an empty name, an unknown group or a database that
// does not open. Exact for any size: nothing caps the count.
qint64 CountGroupAddresses(const QString &groupName);
// The same, saying so when the database did not open or could not be read.
GroupCount CountGroupAddressesOrFailure(const QString &groupName);
// The same on the database file given with its password: reads no setting, so it
// may run on a thread of its own.
GroupCount CountGroupAddressesOrFailure(const QString &fileName, const QString &password,
                                        const QString &groupName);
