#pragma once

#include <QSize>
#include <QString>

// The decisions of start-up that come before any window: the refusals and the
// data folder's layout.
class StartupChecks
{
public:
    // The refusal message for a version name, or empty when the version may run.
    static QString versionRefusal(const QString &versionName);
    // The refusal message for a screen below 800 by 600 pixels, or empty.
    static QString screenRefusal(const QSize &screen);
    // The refusal message when the program folder lacks the shipped "Group.mdb".
    static QString databaseRefusal(const QString &programFolder);

    // The first refusal of all three, in the program's order, or empty.
    static QString refusal(const QString &versionName, const QSize &screen,
                           const QString &programFolder);

    // Creates the data folder, copies the shipped "Group.mdb" into it once and
    // creates its "History" folder. Returns the data folder, ending in "/".
    static QString prepareDataFolder(const QString &programFolder);
    // The same for the data folder `location` (Folders::dataFolderLocation), worked
    // out before: this one reads no setting and asks the system nothing, so start-up
    // runs it on a thread of its own.
    static void prepareDataFolder(const QString &programFolder, const QString &location);
};
