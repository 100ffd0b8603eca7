#pragma once

#include <QString>

// The operating-system version record the version names are read from: platform id,
// major and minor version and product type (1 = workstation).
struct WindowsVersionRecord
{
    int platformId = 0;
    int major = 0;
    int minor = 0;
    int productType = 1;
};

struct WindowsVersionName
{
    QString name;
    bool outlookExpress = false;   // the row offers the Outlook Express account import
};

// The window-frame allowances that go with a version name: the minimum outer size
// (pixels) and the figures the main window's resize uses (twips).
struct WindowFrameRow
{
    int minTrackWidth = 640;
    int minTrackHeight = 495;
    int editorHeightAllowance = 4155;   // editor height = H - this
    int widthAllowance = 1185;          // wide controls = W - this
    int gap = 50;                       // between editor and group box
    int frameLeftOffset = 4760;         // group box left = W / 2 - this
};

// True when the last GetWindowsVersionName named a version that has Outlook Express.
inline bool OutlookExpressAvailable = false;

// The version table as a pure function of a record.
WindowsVersionName WindowsVersionFor(const WindowsVersionRecord &record);

// The running system's name; sets OutlookExpressAvailable. Linux has no Windows
// version record: the name is the system's own, which passes every start-up check
// and picks the "any other name" frame row, and Outlook Express is never there.
QString GetWindowsVersionName();

// Tests (and nothing else) may pretend to run on a given record; null restores
// the system's own name.
void setRunningWindowsVersion(const WindowsVersionRecord *record);

WindowFrameRow WindowFrameFor(const QString &versionName);
