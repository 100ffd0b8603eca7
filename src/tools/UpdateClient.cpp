#include "tools/UpdateClient.h"

#include "platform/Platform.h"
#include "platform/SettingsStore.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>
#include <limits>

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
    const double whole = std::nearbyint(value);   // the default rounding: half to even
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

std::optional<QByteArray> UpdateClient::openUrl(const QUrl &url) const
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
        manager.setProxyFactory(new SystemProxies);
        break;
    }

    QNetworkRequest request(url);
    // A time-out below a second would let the window wait for ever.
    const int seconds = requestTimeout >= 1 ? requestTimeout : DefaultTimeout;
    request.setTransferTimeout(seconds * 1000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return reply->readAll();
}
