#pragma once

#include <QString>

class SmtpComponent;
struct AccountFields;

// "Test SMTP Settings": opens a session with the values on the account dialog's
// screen, saved or not, and tells the user how it went. Only the thread mode
// comes from the settings.
class ConnectionTest
{
public:
    // Gives the component the server, port, time-out and log-in fields; a text
    // that maps to nothing leaves its property unset.
    static void configure(SmtpComponent &smtp, const AccountFields &fields);

    // A port outside 1 to 65535, or a text that is no number, is refused with the
    // account dialog's OK message (true): the connection would go to the number
    // wrapped round to another port, or to the default port. An empty box is
    // refused as the run refuses an account without a port.
    static bool refusesPort(const AccountFields &fields);

    // Opens and closes the session; the opening's status. A component that cannot
    // be made counts as a failure, never as success. While the session opens,
    // `inFlight` (when given) points at the component, so that it can be aborted.
    // `detail` (when given) gets what the status row alone does not say, a line
    // each: our reason and the server's reply (WriteSendStatus::failureLines).
    static int run(const AccountFields &fields, SmtpComponent **inFlight = nullptr,
                   QString *detail = nullptr);

    // The message box for a status: information for 0, else the bare row text,
    // and the detail on a line of its own.
    static void report(int status, const QString &detail = QString());

    static constexpr char SuccessText[] = "Your SMTP settings appear to be functioning correctly.";
};
