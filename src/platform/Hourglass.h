#pragma once

// The program-wide busy pointer (the hourglass), over every window of the program.
class Hourglass
{
public:
    static void show();
    static void restore();
};
