#pragma once

#include <QString>
#include <QUrl>

// The maker's web host and support address, settings of the build. The host
// carries its scheme (https unless the build says otherwise); nothing falls back
// to plain http at run time.
class MakerHost
{
public:
    // The host as built; tests point it at a local server.
    static QString &updateHost();
    static QString &supportHost();
    static QString &supportAddress();

    static QUrl versionFile();    // <update host>/download-lnd/setup.upd
    static QUrl installer();      // <update host>/download-lnd/setup.exe
    static QUrl supportPage();    // <support host>/support.html
};
