#pragma once

#include "components/smtp/SmtpSession.h"

#include <QString>
#include <QStringList>

class Composer;
class SmtpComponent;

// What the support request sends: the system block, the settings summary, the
// body, and the component's own configuration for the one message.
class SupportRequest
{
public:
    struct Request
    {
        QString topic;
        QString product;
        QString description;
        QString attachment;
        bool includeSystem = true;
        bool includeSettings = true;
        bool copyToSender = false;
    };

    static const QStringList &topics();

    // "Brisvane Postrider Lindel Edition " and the major and minor version.
    static QString productText();

    // "---System Information---" and its lines, each ending in CR LF.
    static QString systemInformation();
    // "---Postrider Settings---", the install path, the version and 71 settings
    // lines. The password is never among them.
    static QString settingsSummary();

    // The address the request is sent from, as the machine's first IPv4 address
    // that is not the loopback one.
    static QString localAddress();

    static QString body(const Request &request);

    // Configures a new component as the support request does and sends; the
    // status of the send (1 when no component could be made). `failure` (when
    // given) gets why the send failed: the server's reply and our reason.
    static int send(const Request &request, Composer *composer,
                    SmtpSession::Failure *failure = nullptr);
    static void configure(SmtpComponent &smtp, const Request &request, Composer *composer);
};
