#pragma once

#include <QIcon>
#include <QImage>

// The icons of the command table, drawn by the program: one per command id.
class CommandIcons
{
public:
    static QIcon icon(int commandId);

    // The program's own icon, for its windows and the desktop: an envelope riding
    // on speed lines, drawn at `size` pixels square.
    static QImage applicationImage(int size);
    static QIcon applicationIcon();
};
