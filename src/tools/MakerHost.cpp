/*
 * Builds the web addresses for updates and support from hosts that can be replaced at run time.
 * Each address is put together anew on every call, so a changed host takes effect at once.
 */
#include "tools/MakerHost.h"

namespace {

QUrl under(const QString &host, const char *path)
{
    QString base = host;
    // The paths begin with a slash, so the host's trailing ones go first: "host//" and
    // "/support.html" give "host/support.html". An empty host ends the loop at once.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QLatin1String(path));
}

} // namespace

QString &MakerHost::updateHost()
{
    static QString host = QStringLiteral(POSTRIDER_UPDATE_HOST);
    return host;
}

QString &MakerHost::supportHost()
{
    static QString host = QStringLiteral(POSTRIDER_SUPPORT_HOST);
    return host;
}

QString &MakerHost::supportAddress()
{
    static QString address = QStringLiteral(POSTRIDER_SUPPORT_ADDRESS);
    return address;
}

QUrl MakerHost::versionFile()
{
    return under(updateHost(), "/download-lnd/setup.upd");
}

QUrl MakerHost::installer()
{
    return under(updateHost(), "/download-lnd/setup.exe");
}

QUrl MakerHost::supportPage()
{
    return under(supportHost(), "/support.html");
}
