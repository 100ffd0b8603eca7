#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the update check decides from the version file "<version>+<size>[+...]".
class UpdateCheck
{
public:
    static constexpr char SiteVersion[] = "SiteVersion";   // the published one is newer
    static constexpr char SameVersion[] = "SameVersion";
    static constexpr char MyVersion[] = "MyVersion";       // the running one is newer

    // The longest version file taken; anything longer is a failed check.
    static constexpr qsizetype LargestBody = 32767;

    // Versions compare number by number over major, minor and revision: 9.10.1 is
    // newer than 9.9.10, a missing number counts as 0, a fourth one is ignored.
    static QString CompareVersions(const QString &running, const QString &published);

    struct Outcome
    {
        QString result;       // one of the three above
        QString published;    // field 1 as received
        QString size;         // field 2 as received, line breaks and all
    };

    // The outcome of a reply body, or nothing when the check fails: no body, a body
    // of 32768 bytes or more, no "+", or a first field that is no dotted version
    // (an error page, say).
    static std::optional<Outcome> interpret(const std::optional<QByteArray> &body,
                                            const QString &running);

    // This build's major.minor.revision ("9.9.7").
    static QString runningVersion();
};
