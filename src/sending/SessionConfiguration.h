#pragma once

#include <QString>

#include <functional>
#include <optional>

class Composer;
class SmtpComponent;

// The steps that configure an SMTP component from the settings. Every step reads
// its settings when it runs; a text that matches none of its values leaves the
// property unset, so the component keeps its own default. The sending run takes
// them all; the preview and the message export, the connection test, the server
// information and the support request each take their own subset.
class SessionConfiguration
{
public:
    static void applyThreadMode(SmtpComponent &smtp);       // SMTP-Thread\Mode
    static void applyOptionFlags(SmtpComponent &smtp);      // Account\NoAuth, Account\Extended
    static void applySender(SmtpComponent &smtp);           // Account\Name, Account\Email
    static void applyServer(SmtpComponent &smtp);           // Account\Server, Account\Port
    static void applyAuthentication(SmtpComponent &smtp);   // Account\Auth and the log-in keys
    static void applyTimeout(SmtpComponent &smtp);          // Account\Timeout, minutes
    static void applyContentEncoding(SmtpComponent &smtp);  // Account\Encoding
    static void applyCharSet(SmtpComponent &smtp);          // Account\CharSet
    static void applyWrapLength(SmtpComponent &smtp);       // Advanced\Encoding, AutoWrap, Wrap
    static void applyMailer(SmtpComponent &smtp);           // the "X-Mailer" header
    static void applyBoundary(SmtpComponent &smtp);         // Account\Boundary
    static void applyPriority(SmtpComponent &smtp, const QString &priorityText);
    static void applyReadReceipt(SmtpComponent &smtp, bool requested);

    // Every step of the sending run, in its order, with the priority and read
    // receipt of the composer; `fixHistoryBase` runs where the run takes the
    // date and time of its history pair. The session is not opened here.
    static void configureRun(SmtpComponent &smtp, const Composer &composer,
                             const std::function<void()> &fixHistoryBase = {});

    // "Brisvane Postrider Lindel " and the program's major and minor version.
    static QString mailerName();
};
