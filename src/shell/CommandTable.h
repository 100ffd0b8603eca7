#pragma once

#include <QKeySequence>
#include <QString>

#include <span>

// The main window's command table: menu entries and toolbar buttons by numeric id.
struct CommandEntry
{
    int id;
    const char *name;          // the id's design name
    const char *menu;          // "&File", ... ; a sub-menu as "Messa&ge/&Insert"
    const char *caption;
    const char *description;
    const char *keys;          // the key binding, empty for none
    bool separator;            // a separator line before the entry
};

struct ToolbarEntry
{
    int id;
    const char *name;
    const char *caption;       // also the tooltip
    int runs;                  // the menu command it duplicates
    bool separator;
};

class CommandTable
{
public:
    static constexpr int ToolbarId = 1101;   // IDR_TOOLBAR, not a command

    static std::span<const CommandEntry> menuEntries();
    static std::span<const ToolbarEntry> toolbarEntries();
    static const char *const *menuTitles();   // the nine menus in order, null-terminated
    static const CommandEntry *find(int id);
};
