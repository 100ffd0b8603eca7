#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The update dialog's HTTP client: how it reaches the web and how long a request
// may take. The proxy dialog changes it while the update dialog is open.
class UpdateClient
{
public:
    enum AccessType { SystemSettings = 0, Direct = 1, NamedProxy = 2 };
    static constexpr int DefaultTimeout = 60;

    int accessType = SystemSettings;
    QString proxy;                 // "address:port", used with NamedProxy
    int requestTimeout = DefaultTimeout;   // seconds; below 1 the default applies

    // Reads Options\Proxy, Address, Port and Timeout as the update dialog's load does.
    void loadSettings();

    // GET of the address; the body, or nothing when the request fails, answers
    // with an error status or takes longer than the time-out. Blocks the caller
    // (the window stays painted) until then.
    std::optional<QByteArray> openUrl(const QUrl &url) const;

    // A stored time-out as whole seconds: a fraction to the nearest, a half to
    // the even one; nothing for a text that is no number.
    static std::optional<int> wholeSeconds(const QString &text);
};
