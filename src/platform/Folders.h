#pragma once

#include <QString>

// The program's folders. Paths that name a folder end in "/".
class Folders
{
public:
    // The folder of the shipped files (Group.mdb, help, pictures): the executable's
    // folder unless a test or an installation says otherwise.
    static QString programFolder();
    static void setProgramFolder(const QString &folder);

    // The per-user application-data folder, the stand-in of the system's: the XDG data
    // folder. Empty when the system names none.
    static QString applicationDataFolder();
    // Stands in for the system's answer (tests); an empty text: the system names none.
    static void setApplicationDataFolder(const QString &folder);
    static void resetApplicationDataFolder();

    // Where the data folder lies: "Brisvane/Postrider Lindel/" under the
    // application-data folder, or "Application Data/" under the user's home folder
    // when there is none. The path ends in "/"; nothing is created.
    static QString dataFolderLocation();
    // Creates that folder (0700) when missing and returns its path; does not set
    // DataFolder.
    static QString createDataFolder();
    // The same for a location worked out before (it asks the system nothing, so a
    // thread of start-up may call it): its "Brisvane" parent is made owner-only too.
    static void createDataFolderAt(const QString &location);

    // DataFolder: set once at start-up, read everywhere after.
    static QString dataFolder();
    static void setDataFolder(const QString &folder);

    // A private temporary folder for this user (0700, created on demand), in place of
    // the shared system folder, so the fixed temporary names ("Preview.htm",
    // "Preview.eml", ...) never sit where another user can reach them.
    static QString tempFolder();
    static void setTempFolder(const QString &folder);

    // Creates the folder (and its parents) with owner-only access. False when it fails.
    static bool makePrivateFolder(const QString &folder);

    // Appends "/" when missing.
    static QString withSlash(const QString &folder);
};
