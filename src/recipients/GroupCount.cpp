/*
 * Counts a named group's recipients on a connection opened for the one call, and turns the first
 * step that fails into the message returned with the count.
 */
#include "recipients/GroupCount.h"

#include "recipients/GroupDatabase.h"

GroupCount CountGroupAddressesOrFailure(const QString &groupName)
{
    return CountGroupAddressesOrFailure(GroupDatabase::fileName(), GroupDatabase::password(),
                                        groupName);
}

GroupCount CountGroupAddressesOrFailure(const QString &fileName, const QString &password,
                                        const QString &groupName)
{
    GroupDatabase db = OpenGroupDatabase(fileName, password);
    GroupCount result;
    if (!db.isOpen()) {
        result.failure = db.OpenFailureMessage(QString());
        return result;
    }
    const GroupLookup group = db.FindGroupId(groupName);
    QString failure = group.failure;
    // CountGroupRows clears the failure it is given, so it runs only when the lookup left none to
    // lose.
    if (failure.isEmpty())
        result.count = db.CountGroupRows(group.id, &failure);
    // After a read that broke off, the count holds just the rows reached before it.
    if (!failure.isEmpty())
        result.failure = db.ReadFailureMessage(failure, QString());
    db.Close();
    return result;
}

qint64 CountGroupAddresses(const QString &groupName)
{
    return CountGroupAddressesOrFailure(groupName).count;
}
