#include "recipients/GroupCount.h"

#include "recipients/GroupDatabase.h"

qint64 CountGroupAddresses(const QString &groupName)
{
    GroupDatabase db = OpenGroupDatabase();
    const GroupLookup group = db.FindGroupId(groupName);
    RecordSet rows = db.SelectGroupAddresses(group.id);
    qint64 count = 0;
    while (!rows.Eof()) {
        ++count;
        rows.MoveNext();
    }
    rows.Close();
    db.Close();
    return count;
}
