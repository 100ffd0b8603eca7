#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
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
    // with an error status, sends a body longer than the version file may be (read
    // no further than that) or is not over within the time-out, which counts from
    // the start of the request to its last byte. Blocks the caller until then; the
    // window stays painted and takes input, so that cancel() can end the wait.
    std::optional<QByteArray> openUrl(const QUrl &url);

    // Ends the request in progress at once; its openUrl gives nothing.
    void cancel();
    bool isBusy() const { return m_busy; }

    // A stored time-out as whole seconds: a fraction to the nearest, a half to
    // the even one; nothing for a text that is no number.
    static std::optional<int> wholeSeconds(const QString &text);

private:
    QPointer<QNetworkReply> m_reply;
    bool m_busy = false;
    bool m_cancelled = false;
};
