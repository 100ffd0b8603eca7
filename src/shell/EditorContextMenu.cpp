/*
 * Builds the menu from one fixed table, so the same index fits its texts, states and commands.
 */
#include "shell/EditorContextMenu.h"

#include "components/htmledit/EditCommands.h"

#include <array>

namespace {

struct Entry
{
    const char *text;
    int command;
};

constexpr std::array<Entry, 8> Entries{{
    {"Undo", DECMD_UNDO},
    {"", 0},
    {"Cut", DECMD_CUT},
    {"Copy", DECMD_COPY},
    {"Paste", DECMD_PASTE},
    {"Delete", DECMD_DELETE},
    {"", 0},
    {"Select All", DECMD_SELECTALL},
}};

} // namespace

QStringList EditorContextMenu::texts()
{
    QStringList list;
    for (const Entry &e : Entries)
        list << QString::fromLatin1(e.text);
    return list;
}

QList<int> EditorContextMenu::states()
{
    return QList<int>(int(Entries.size()), 0);
}

int EditorContextMenu::command(int index)
{
    // Index 2 gives `DECMD_CUT`. Index 1, a separator, gives 0, which the caller takes as nothing
    // to run.
    if (index < 0 || index >= int(Entries.size()))
        return 0;
    return Entries[std::size_t(index)].command;
}
