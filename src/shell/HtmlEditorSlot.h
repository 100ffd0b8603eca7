#pragma once

#include "shell/MainForm.h"

// The program's HTML editor in the main window's editor slot: the editor, its
// commands for the dispatcher and its context menu.
class HtmlEditorSlot
{
public:
    static MainForm::EditorParts make(QWidget *parent);
};
