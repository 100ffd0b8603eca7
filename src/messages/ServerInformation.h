#pragma once

#include <QObject>
#include <QString>

class SmtpComponent;

// The query of "SMTP Server Information" (ExtraForm5): opens a session with the
// server and gives what the server announced, or the status text of the failure.
class ServerInformation : public QObject
{
    Q_OBJECT

public:
    // The message for server and port texts that cannot be queried; "" when they can.
    static QString refusal(const QString &server, const QString &port);

    // Blocks until the session is open or has failed (the window stays live);
    // returns the report text.
    QString query(const QString &server, const QString &port);

    bool isRunning() const { return m_smtp != nullptr; }

    // Asks whether to cancel the running query; Yes makes it return at once with
    // the cancelled status. Nothing happens when no query runs.
    void requestCancel();

    // The name the query introduces itself with; the computer's name unless set.
    void setLocalHostName(const QString &name) { m_localHostName = name; }

private:
    SmtpComponent *m_smtp = nullptr;   // the running query's, on its stack
    QString m_localHostName;
};
