#pragma once

#include <QString>

// The program's version, 9.9.7, from the build.
class ProgramVersion
{
public:
    static int major();
    static int minor();
    static int revision();
    // "9.9" (the splash) and "9.9.7" (the about box).
    static QString majorMinor();
    static QString full();
};
