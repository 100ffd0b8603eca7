#pragma once

#include <QIcon>

// The icons of the command table, drawn by the program: one per command id.
class CommandIcons
{
public:
    static QIcon icon(int commandId);
};
