#pragma once

#include "sending/RunReport.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Composer;
class SmtpComponent;

// One sending run, as the sending window's Send button starts it: every recipient
// of the main window's To group gets the composed message, merged for them, over
// one session of one SMTP component; the run keeps the report and writes the
// history pair. It runs on the user-interface thread from start to end and lets
// the event loop turn once per recipient and on every event of the component, so
// that the window paints and its Cancel button works.
//
// It names no window and no transport: the window gives it the composer, and
// tests give it their own component factory, clock and event-loop turn.
class SendingRun : public QObject
{
    Q_OBJECT

public:
    // Stopped: the run ended itself before every recipient was tried, and said why.
    enum class End { Normal, Cancelled, Stopped };

    using ComponentFactory = std::function<std::unique_ptr<SmtpComponent>()>;

    explicit SendingRun(Composer &composer, QObject *parent = nullptr);
    ~SendingRun() override;

    void setComponentFactory(ComponentFactory factory) { m_factory = std::move(factory); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    // The folder of the history pair; DataFolder's "History" unless set.
    void setHistoryFolder(const QString &folder) { m_historyFolder = folder; }

    // The whole run, from the start lines to one of its two ends.
    End Send();
    // The user confirmed cancelling: the component's call in progress ends now, and
    // the run goes to its cancel end once the current recipient is handled.
    void Cancel();

    bool isRunning() const { return m_running; }
    // The report so far, read back from its history file (for a look after the
    // run; the run itself keeps no copy in memory).
    QString report() const;
    // Where the report is written as the run goes: HistoryBase + ".txt".
    QString reportPath() const { return m_report.path(); }
    qint64 sentCount() const { return m_sentCount; }
    qint64 failedCount() const { return m_failedCount; }
    qint64 recipientCount() const { return m_recipientCount; }
    QString historyBase() const { return m_historyBase; }

    static constexpr char StartedLine[] = "Personal Sending process has been started.";
    static constexpr char CompletedLine[] = "Personal Sending process has been completed.";
    static constexpr char SentLine[] = "Message sent successfully.";
    static constexpr char UntriedLine[] = " messages not sent: the process was cancelled.";
    static constexpr char UnreadLine[] =
        " messages not sent: the process was stopped because the recipients could not be read.";
    static constexpr char StoppedUntriedLine[] = " messages not sent: the process was stopped.";
    // "%1" why: a sentence, and the server's last reply on a line of its own.
    static constexpr char StoppedLine[] = "The process was stopped: %1";
    // Openings of the session that may fail with no message accepted in between
    // before the run stops: a server that turns every session away would otherwise
    // get one connection per recipient, and block the sender for it.
    static constexpr int MaxFailedOpenings = 3;
    // Refusals of the sender (MAIL FROM) with no message accepted in between before
    // the run stops: a server that wants a log-in, or holds back a sender over its
    // rate, refuses every recipient alike.
    static constexpr int MaxRefusedSenders = 3;
    // "%1" the History folder, "%2" what could not be kept, each with its reason.
    static constexpr char NotKeptLine[] = "This process could not be kept in the history (%1): %2.";

signals:
    void runningChanged(bool running);
    // The report was emptied, or grew by `text` (CR LF line ends).
    void reportCleared();
    void reportAppended(const QString &text);
    // The message being sent, and the recipients handled of all (a total of -1
    // while the group is being counted).
    void messageProgress(int done, int total);
    void overallProgress(qint64 handled, qint64 total);

private:
    void append(const QString &text);
    // A line of the component's conversation: in the report file at once, so that
    // a run killed in the middle of a message leaves its trace.
    void conversation(const QString &text);
    // Ends the report file; when the history pair could not be kept, one line at
    // the end of the report says what and why.
    void finishHistory();
    int ConfigureSession();
    End normalEnd();
    // `untried`: the recipients the run never came to; `why` the line that says why.
    End cancelEnd(qint64 untried, const char *why = UntriedLine);
    // The run stops itself: `why` ends the report before its summary.
    End stopEnd(const QString &why, qint64 untried);
    // After a call that may have opened the session: why the run must stop now,
    // or nothing when it goes on.
    std::optional<QString> stopAfterOpening(int status);
    // After a send: why the run must stop because the server keeps refusing the
    // sender, or nothing.
    std::optional<QString> stopAfterRefusedSender(int status);
    void summary();
    void setRunning(bool running);
    void yield();
    // `work` on a thread of its own while the window keeps its turns; its result.
    template <typename Work>
    auto whileTurning(Work work);

    Composer &m_composer;
    ComponentFactory m_factory;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_yield;
    QString m_historyFolder;

    std::unique_ptr<SmtpComponent> m_smtp;
    bool m_running = false;
    bool m_cancelled = false;
    RunReport m_report;
    qint64 m_sentCount = 0;
    qint64 m_failedCount = 0;
    qint64 m_recipientCount = 0;
    // Openings of the session that failed since a message was last accepted.
    int m_failedOpenings = 0;
    // Refusals of the sender since a message was last accepted.
    int m_refusedSenders = 0;
    QString m_historyBase;
    // The recipient being handled has a RCPT TO line in the report.
    bool m_recipientNamed = false;
    // Why the first message could not be saved, while it is not.
    QString m_firstMessageFailure;
};
