#include "recipients/ManagedGroupCount.h"

#include "recipients/GroupCount.h"
#include "recipients/GroupManager.h"

qint64 CountManagedGroupAddresses()
{
    const GroupManager *manager = GroupManager::current();
    return CountGroupAddresses(manager ? manager->currentGroup() : QString());
}
