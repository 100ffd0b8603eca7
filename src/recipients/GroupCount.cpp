#include "recipients/GroupCount.h"

#include "recipients/GroupDatabase.h"

GroupCount CountGroupAddressesOrFailure(const QString &groupName)
{
    GroupDatabase db = OpenGroupDatabase();
    GroupCount result;
    if (!db.isOpen()) {
        result.failure = db.OpenFailureMessage(QString());
        return result;
    }
    const GroupLookup group = db.FindGroupId(groupName);
    RecordSet rows = db.SelectGroupAddresses(group.id);
    while (!rows.Eof()) {
        ++result.count;
        rows.MoveNext();
    }
    rows.Close();
    db.Close();
    return result;
}

qint64 CountGroupAddresses(const QString &groupName)
{
    return CountGroupAddressesOrFailure(groupName).count;
}
