#pragma once

#include <QList>
#include <QStringList>

// The editor's own context menu: eight fixed entries, an empty text for a separator.
class EditorContextMenu
{
public:
    static QStringList texts();
    // No entry is checked or greyed.
    static QList<int> states();
    // The editing command of the entry at `index`; 0 for a separator or any other index.
    static int command(int index);
};
