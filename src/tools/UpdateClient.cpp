/*
 * Fetches one small file over HTTP and makes the asynchronous network reply look like a blocking
 * call. openUrl() picks the proxy from the public fields, which loadSettings() or another window
 * has set, then runs a local event loop until the reply finishes. Too much data, the deadline and
 * cancel() all end the wait the same way, by aborting the reply. The flags tooLarge and
 * m_cancelled then tell openUrl() to discard whatever had arrived.
 */
#include "tools/UpdateClient.h"

#include "platform/Platform.h"
#include "tools/UpdateCheck.h"
#include "platform/SettingsStore.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace {

QString option(const char *key, const char *defaultValue = "")
{
    return Platform::settings().GetSetting(QStringLiteral("Options"), QLatin1String(key),
                                           QLatin1String(defaultValue));
}

// The system's own proxy settings (on Linux the proxy variables of the environment).
class SystemProxies : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

} // namespace

// A stored mode other than 1, 2 or 3, or a time-out that is no usable number, leaves the present
// value in place.
void UpdateClient::loadSettings()
{
    const QString mode = option("Proxy", "1");
    if (mode == QLatin1String("1")) {
        accessType = SystemSettings;
    } else if (mode == QLatin1String("2")) {
        accessType = Direct;
    } else if (mode == QLatin1String("3")) {
        accessType = NamedProxy;
        proxy = option("Address") + QLatin1Char(':') + option("Port");
    }
    if (const std::optional<int> seconds = wholeSeconds(option("Timeout", "10")))
        requestTimeout = *seconds;
}

std::optional<int> UpdateClient::wholeSeconds(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // 12.5 gives 12 and 13.5 gives 14.
    const double whole = std::nearbyint(value);   // the default rounding: half to even
    // Must come before the cast, since converting a double outside the range of int is undefined
    // behaviour.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

std::optional<QByteArray> UpdateClient::openUrl(const QUrl &url)
{
    QNetworkAccessManager manager;
    switch (accessType) {
    case Direct:
        manager.setProxy(QNetworkProxy::NoProxy);
        break;
    case NamedProxy: {
        const qsizetype colon = proxy.lastIndexOf(QLatin1Char(':'));
        const QString host = colon < 0 ? proxy : proxy.left(colon);
        const quint16 port = colon < 0 ? 0 : proxy.mid(colon + 1).toUShort();
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port));
        break;
    }
    default:
        // The manager takes ownership of the factory.
        manager.setProxyFactory(new SystemProxies);
        break;
    }

    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A compressed reply would be inflated before its size could be judged.
    request.setRawHeader("Accept-Encoding", "identity");
    // Declared after the manager so that it is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    reply->setReadBufferSize(64 * 1024);
    m_reply = reply.get();
    m_busy = true;
    m_cancelled = false;

    // The body is taken as it comes and never past one byte over the limit.
    QByteArray body;
    bool tooLarge = false;
    const auto refuse = [&] {
        // Set before the abort, which can emit signals that lead back into take().
        tooLarge = true;
        reply->abort();
    };
    const auto take = [&] {
        if (tooLarge)
            return;
        // With 32767 bytes held, one more is still asked for; if it comes, the body is known to be
        // too long.
        body += reply->read(UpdateCheck::LargestBody + 1 - body.size());
        if (body.size() > UpdateCheck::LargestBody)
            refuse();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    // Refuses on the announced length before the body is read. A reply that announces none is
    // still stopped by take().
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status < 300 && length.isValid()
            && length.toLongLong() > UpdateCheck::LargestBody)
            refuse();
    });

    // A time-out below a second would let the window wait for ever.
    const int seconds = requestTimeout >= 1 ? requestTimeout : DefaultTimeout;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(std::chrono::seconds(seconds));

    QEventLoop wait;
    QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // A finished signal sent before the loop starts is not remembered, so waiting on a reply that
    // is already over would never end.
    if (!reply->isFinished())
        wait.exec();
    deadline.stop();
    // Collects bytes that arrived with the end of the reply and were not yet read.
    take();
    m_busy = false;
    m_reply = nullptr;
    // m_cancelled is tested by itself because aborting a reply that has already finished leaves
    // its error unchanged.
    const bool failed = tooLarge || m_cancelled || reply->error() != QNetworkReply::NoError;
    // The handlers refer to local variables, so they are cut off before those go out of scope.
    reply->disconnect();
    if (failed)
        return std::nullopt;
    return body;
}

// The flag is set even without a reply; the next openUrl() clears it when it starts.
void UpdateClient::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}
