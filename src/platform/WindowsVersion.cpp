/*
 * Maps a Windows version record to a name and an Outlook Express flag, and a name to window-frame
 * figures. GetWindowsVersionName uses the table only while a record is set through
 * setRunningWindowsVersion; otherwise it returns the system's own name. WindowFrameFor takes the
 * name alone, so the two steps are linked by the exact text. For example, platform 2, version 6.1,
 * product type 1 gives "Windows 7" and a minimum size of 648 by 507.
 */
#include "platform/WindowsVersion.h"

#include <QSysInfo>

#include <optional>

namespace {

// Holds the one record shared by the setter and the name lookup, created on first use; an empty
// optional means no pretence.
std::optional<WindowsVersionRecord> &pretendedRecord()
{
    static std::optional<WindowsVersionRecord> record;
    return record;
}

WindowsVersionName platform1(int minor)
{
    switch (minor) {
    case 0: return {QStringLiteral("Windows 95"), false};
    case 10: return {QStringLiteral("Windows 98"), true};
    case 90: return {QStringLiteral("Windows Millennium"), true};
    default: return {QStringLiteral("Unknown Win32"), false};
    }
}

WindowsVersionName platform2(const WindowsVersionRecord &r)
{
    // Only 5.2, 6.0 and 6.1 have separate workstation and server names; the other rows ignore the
    // product type.
    const bool workstation = r.productType == 1;
    switch (r.major) {
    case 3: return {QStringLiteral("Windows NT 3.51"), false};
    case 4: return {QStringLiteral("Windows NT 4.0"), false};
    case 5:
        switch (r.minor) {
        case 0: return {QStringLiteral("Windows 2000"), true};
        case 1: return {QStringLiteral("Windows XP"), true};
        case 2:
            return {workstation ? QStringLiteral("Windows XP x64")
                                : QStringLiteral("Windows Server 2003"), true};
        // An unlisted minor of major 5 or 6 gives an empty name, whereas an unlisted major gives
        // "Unknown Win32NT".
        default: return {QString(), false};
        }
    case 6:
        switch (r.minor) {
        case 0:
            return {workstation ? QStringLiteral("Windows Vista")
                                : QStringLiteral("Windows Server 2008"), false};
        case 1:
            return {workstation ? QStringLiteral("Windows 7")
                                : QStringLiteral("Windows Server 2008 R2"), false};
        case 2: return {QStringLiteral("Windows 8"), false};
        default: return {QString(), false};
        }
    default: return {QStringLiteral("Unknown Win32NT"), false};
    }
}

} // namespace

WindowsVersionName WindowsVersionFor(const WindowsVersionRecord &record)
{
    switch (record.platformId) {
    case 0: return {QStringLiteral("Windows 3.1"), false};
    case 1: return platform1(record.minor);
    case 2: return platform2(record);
    default: return {QStringLiteral("Unknown Windows"), false};
    }
}

QString GetWindowsVersionName()
{
    // Cleared first, so a flag left by an earlier call with a record does not outlast it.
    OutlookExpressAvailable = false;
    if (const auto &record = pretendedRecord()) {
        const WindowsVersionName v = WindowsVersionFor(*record);
        OutlookExpressAvailable = v.outlookExpress;
        return v.name;
    }
    return QSysInfo::prettyProductName();
}

void setRunningWindowsVersion(const WindowsVersionRecord *record)
{
    if (record)
        pretendedRecord() = *record;
    else
        pretendedRecord().reset();
}

WindowFrameRow WindowFrameFor(const QString &versionName)
{
    if (versionName == QLatin1String("Windows XP"))
        return {640, 503, 4275, 1185, 50, 4760};
    if (versionName == QLatin1String("Windows Vista"))
        return {648, 505, 4305, 1305, 75, 4822};
    if (versionName == QLatin1String("Windows 7"))
        return {648, 507, 4305, 1305, 0, 4822};
    if (versionName == QLatin1String("Windows 8"))
        return {648, 508, 4305, 1305, 0, 4822};
    // The struct's defaults serve every other name, including "Windows XP x64", because the
    // comparisons need the whole text to match.
    return {};
}
