#pragma once

#include <QString>

class SmtpComponent;

// The SMTP server information query, apart from its window: one session opened on
// a fresh component and closed again, and the text the user reads.
class ServerQuery
{
public:
    // "Please enter your mail server.", "Please enter your port." or
    // "Please enter a valid port." for input that cannot be asked; "" otherwise.
    static QString checkInput(const QString &server, const QString &port);

    // Opens the session and returns the server's greeting and capabilities, or the
    // status text of the failure. Blocks while the window's events go on, so that
    // cancel() can end it.
    QString run(const QString &server, const QString &port);

    bool isRunning() const { return m_smtp != nullptr; }
    // Ends the pending opening, which then returns "Error 20: The operation cancelled.".
    void cancel();

private:
    SmtpComponent *m_smtp = nullptr;
};
