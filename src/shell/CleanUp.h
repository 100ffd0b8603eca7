#pragma once

// What the main window's close removes: the preview files in the program's private
// temporary folder and the data folder's "ImportBody" folder; only what the program
// made itself.
class CleanUp
{
public:
    static void run();
};
