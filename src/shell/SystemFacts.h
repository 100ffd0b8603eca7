#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the about box's System Info shows: the desktop's own system-information
// program when one is installed, otherwise the system's facts in a small window.
class SystemFacts
{
public:
    // The known system-information programs, in the order they are tried.
    static QStringList informationPrograms();
    // Starts the first of them found on the PATH; false when none is installed or
    // it cannot be started.
    static bool startInformationProgram();

    // Label and value, in the order shown: system, kernel, processor, memory,
    // display, Qt version.
    static QList<QPair<QString, QString>> facts();
};
