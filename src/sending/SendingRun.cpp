#include "sending/SendingRun.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "recipients/GroupCount.h"
#include "recipients/GroupDatabase.h"
#include "sending/MergeTokens.h"
#include "sending/MessageAssembly.h"
#include "sending/RecipientRow.h"
#include "sending/RunComposer.h"
#include "sending/RunHistory.h"
#include "sending/SessionConfiguration.h"
#include "sending/WriteSendStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <future>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString sentence(QString text)
{
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

// A refused log-in fails the same way for every recipient; trying it again for
// each of thousands locks the account and gets the sender blocked.
bool isLoginFailure(int status)
{
    return status == 24 || status == 25 || status == 26;
}

} // namespace

template <typename Work>
auto SendingRun::whileTurning(Work work)
{
    // Opening the recipient database derives its key from the password, which
    // takes a good part of a second on a busy machine; counting a large group
    // takes as long. Neither touches the window or the settings, so they run
    // beside it while the window keeps its turns.
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        yield();
    return result.get();
}

SendingRun::SendingRun(Composer &composer, QObject *parent)
    : QObject(parent)
    , m_composer(composer)
    , m_factory([] { return std::make_unique<SmtpComponent>(); })
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_yield([] { QCoreApplication::processEvents(); })
{
}

SendingRun::~SendingRun() = default;

void SendingRun::append(const QString &text)
{
    m_report.append(text);
    emit reportAppended(text);
}

void SendingRun::conversation(const QString &text)
{
    if (text.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive))
        m_recipientNamed = true;
    append(text);
    // The log comes before what it tells of goes out: a RCPT TO is on file before
    // the message's data leaves.
    m_report.handOver();
}

void SendingRun::finishHistory()
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_historyBase).absolutePath());
    const auto notKept = [&folder](const QStringList &what) {
        return QString::fromLatin1(NotKeptLine).arg(folder, what.join(QStringLiteral(", ")))
               + CrLf;
    };
    const QString message = m_firstMessageFailure.isEmpty()
                                    || QFile::exists(m_historyBase + QStringLiteral(".eml"))
                                ? QString()
                                : QStringLiteral("the first message (%1)").arg(m_firstMessageFailure);
    // While the report file is sound the line goes into it as well.
    const bool messageSaid = !message.isEmpty() && !m_report.failed();
    if (messageSaid)
        append(notKept({message}));
    if (m_report.finish([this] { yield(); }))
        return;
    QStringList what{QStringLiteral("the report (%1)").arg(m_report.failure())};
    if (!message.isEmpty() && !messageSaid)
        what.append(message);
    // The file is closed: the line is the window's alone.
    append(notKept(what));
}

QString SendingRun::report() const
{
    return m_report.readBack();
}

void SendingRun::yield()
{
    if (m_yield)
        m_yield();
}

void SendingRun::setRunning(bool running)
{
    m_running = running;
    emit runningChanged(running);
}

void SendingRun::Cancel()
{
    if (m_smtp)
        m_smtp->Abort();
    m_cancelled = true;
}

int SendingRun::ConfigureSession()
{
    m_smtp = m_factory ? m_factory() : nullptr;
    if (!m_smtp)
        m_smtp = std::make_unique<SmtpComponent>();
    SmtpComponent &smtp = *m_smtp;
    // The component runs the event loop itself while it waits for the server, so
    // the window paints and takes its Cancel during every call. Its events are
    // only recorded here: running the loop from inside them would let the
    // component's socket be read again in the middle of handling a reply.
    connect(&smtp, &SmtpComponent::ConnectLog, this, &SendingRun::conversation);
    connect(&smtp, &SmtpComponent::Progress, this, &SendingRun::messageProgress);

    SessionConfiguration::configureRun(smtp, m_composer, [this] {
        m_historyBase = RunHistory::HistoryBase(
            m_historyFolder.isEmpty() ? RunHistory::folder() : m_historyFolder, m_clock(),
            m_composer.subject());
        // The report file is there from the start, so that a run that never ends
        // still leaves its record.
        m_report.open(m_historyBase + QStringLiteral(".txt"));
    });

    const int status = smtp.OpenSession(0);
    if (status != 0)
        WriteSendStatus::AppendSendErrorToReport(
            status, [this](const QString &t) { append(t); }, smtp.lastFailure().reply);
    m_report.handOver();
    return status;
}

void SendingRun::summary()
{
    append(QLatin1String(CompletedLine) + CrLf);
    if (m_sentCount > 0)
        append(QString::number(m_sentCount) + QStringLiteral(" messages sent during process.") + CrLf);
    if (m_failedCount > 0)
        append(QString::number(m_failedCount) + QStringLiteral(" messages failed during process.")
               + CrLf);
}

SendingRun::End SendingRun::normalEnd()
{
    m_smtp->Finish();
    const int status = m_smtp->CloseSession(0);
    if (status != 0)
        WriteSendStatus::AppendSendErrorToReport(
            status, [this](const QString &t) { append(t); }, m_smtp->lastFailure().reply);
    summary();
    finishHistory();
    m_smtp.reset();
    setRunning(false);
    return End::Normal;
}

SendingRun::End SendingRun::cancelEnd(qint64 untried, const char *why)
{
    const int status = m_smtp->CloseSession(0);
    if (status != 0)
        WriteSendStatus::AppendSendErrorToReport(
            status, [this](const QString &t) { append(t); }, m_smtp->lastFailure().reply);
    summary();
    // The counts above leave out whom the run never reached.
    if (untried > 0)
        append(QString::number(untried) + QLatin1String(why) + CrLf);
    m_smtp.reset();
    // Before the window goes idle, which ends its taking of the report's lines.
    finishHistory();
    setRunning(false);
    return End::Cancelled;
}

SendingRun::End SendingRun::stopEnd(const QString &why, qint64 untried)
{
    append(QString::fromLatin1(StoppedLine).arg(why) + CrLf);
    cancelEnd(untried, StoppedUntriedLine);
    return End::Stopped;
}

std::optional<QString> SendingRun::stopAfterOpening(int status)
{
    if (status == 0) {
        m_failedOpenings = 0;
        return std::nullopt;
    }
    const SmtpSession::OpeningFailure failure = m_smtp->openingFailure();
    // A cancel is the user's, and has an end of its own.
    if (!failure.failed || m_cancelled)
        return std::nullopt;
    ++m_failedOpenings;
    // The server's words where it gave any, else ours; on a line of their own,
    // since the report does not wrap.
    const QString last =
        CrLf
        + (!failure.reply.isEmpty()
               ? QStringLiteral("The server's last reply: ") + sentence(failure.reply)
           : !failure.reason.isEmpty()
               ? QStringLiteral("The last attempt: ") + sentence(failure.reason)
               : QStringLiteral("The last attempt: ") + WriteSendStatus::statusRow(status));
    // The same certificate, or the same password, fails every session alike.
    if (failure.tls)
        return sentence(failure.reason);
    if (isLoginFailure(status))
        return (status == 24 ? QStringLiteral("the log-in was refused.")
                             : QStringLiteral("the log-in failed."))
               + last;
    if (m_failedOpenings < MaxFailedOpenings)
        return std::nullopt;
    return QStringLiteral("the session with the mail server could not be opened %1 times with "
                          "no message accepted in between.")
               .arg(m_failedOpenings)
           + last;
}

std::optional<QString> SendingRun::stopAfterRefusedSender(int status)
{
    if (status == 0) {
        m_refusedSenders = 0;
        return std::nullopt;
    }
    const SmtpSession::Failure failure = m_smtp->lastFailure();
    if (!failure.sender || m_cancelled || ++m_refusedSenders < MaxRefusedSenders)
        return std::nullopt;
    QString why = QStringLiteral("the server refused the sender %1 times with no message "
                                 "accepted in between.")
                      .arg(m_refusedSenders);
    if (failure.reply.startsWith(QLatin1String("530"))) {
        why = QStringLiteral("the server takes mail only after a log-in, and refused the sender "
                             "%1 times.")
                  .arg(m_refusedSenders);
        // The account sends without one: where the user changes that.
        if (!m_smtp->userName())
            why += QStringLiteral(" Tick \"My server requires authentication\" in Email Manager "
                                  "and enter the user name and password of your account.");
    }
    return why + CrLf + QStringLiteral("The server's last reply: ") + sentence(failure.reply);
}

SendingRun::End SendingRun::Send()
{
    m_cancelled = false;
    m_report.clear();
    emit reportCleared();
    setRunning(true);
    m_sentCount = 0;
    m_failedCount = 0;
    m_failedOpenings = 0;
    m_refusedSenders = 0;
    m_firstMessageFailure.clear();
    emit messageProgress(0, 0);
    emit overallProgress(0, -1);
    append(QLatin1String(StartedLine) + CrLf);

    const QString file = GroupDatabase::fileName();
    const QString password = GroupDatabase::password();
    m_recipientCount = whileTurning([file, password, group = m_composer.toGroup()] {
        return CountGroupAddressesOrFailure(file, password, group).count;
    });
    emit overallProgress(0, m_recipientCount);
    append(QStringLiteral("Sending to ") + QString::number(m_recipientCount)
           + QStringLiteral(" recipients.") + CrLf);
    // The window gets a turn between the steps of the start.
    yield();

    const int opened = ConfigureSession();
    if (isLoginFailure(opened)) {
        // Stopped before the first message: not one recipient got it, and the
        // report's end says so.
        m_failedCount = m_recipientCount;
        return cancelEnd(0);
    }
    if (const std::optional<QString> why = stopAfterOpening(opened); why && m_recipientCount > 0)
        return stopEnd(*why, m_recipientCount);
    yield();

    const auto report = [this](const QString &text) { append(text); };
    RunComposer composer(m_composer);
    GroupDatabase db = whileTurning([file, password] { return OpenGroupDatabase(file, password); });
    if (!db.isOpen()) {
        // Said in the report: a run over no rows would read as an empty group.
        append(db.OpenFailureMessage(QStringLiteral("No message was sent.")) + CrLf);
        return normalEnd();
    }
    // A group or recipient row that cannot be read stops the run: going on would
    // pass the rows never read for the end of the group.
    const auto unreadable = [&](const QString &reason, qint64 handled) {
        append(db.ReadFailureMessage(reason, QStringLiteral("The process was stopped."))
               + CrLf);
        db.Close();
        return cancelEnd(qMax<qint64>(0, m_recipientCount - handled), UnreadLine);
    };
    const GroupLookup group = db.FindGroupId(m_composer.toGroup());
    if (!group.failure.isEmpty())
        return unreadable(group.failure, 0);
    RecordSet rows = db.SelectGroupRecipients(group.id, group.sortSql, [this] { yield(); });
    if (const QString dropped = db.DroppedOrderMessage(m_composer.toGroup()); !dropped.isEmpty())
        append(dropped + CrLf);
    const QString firstMessage = m_historyBase + QStringLiteral(".eml");
    // Making sure of the temporary folder changes it on disk: once per run is enough.
    const QString temporary = MessageAssembly::previewDocumentPath();
    qint64 handled = 0;
    // Every message is built from the same document: a picture left out is said once.
    QString picturesLeftOut;
    while (!rows.Eof()) {
        SmtpComponent &smtp = *m_smtp;
        const RecipientRow row = RecipientRow::fromRecord(rows);
        m_recipientNamed = false;
        // The document is the same for every recipient: when the editor does not
        // hand it over, no message can go, and none goes without its body.
        if (QString unbuilt =
                MessageAssembly::AssembleMessage(smtp, composer, row, report, temporary);
            !unbuilt.isEmpty()) {
            smtp.ResetMessage(3);
            rows.Close();
            db.Close();
            unbuilt[0] = unbuilt[0].toLower();
            return stopEnd(unbuilt, qMax<qint64>(0, m_recipientCount - handled));
        }
        if (const QString left = MessageAssembly::PicturesLeftOutText(smtp);
            !left.isEmpty() && left != picturesLeftOut) {
            append(left + CrLf);
            picturesLeftOut = left;
        }
        MergeTokens::ReplaceBodyTokens(smtp, row);
        MergeTokens::SetMessageSubject(smtp, MergeTokens::MergeSubject(m_composer.subject(), row),
                                       report);
        // A failed save is tried again before the next send: the file is still missing.
        if (!QFile::exists(firstMessage)) {
            const int saved = smtp.SaveMessage(firstMessage);
            m_firstMessageFailure.clear();
            if (saved != 0)
                m_firstMessageFailure = smtp.saveError().isEmpty()
                                            ? WriteSendStatus::statusRow(saved)
                                            : smtp.saveError();
        }

        const int status = smtp.Send();
        const QString reply = status != 0 ? smtp.lastFailure().reply : QString();
        if (status == 0) {
            ++m_sentCount;
            append(QLatin1String(SentLine) + CrLf + CrLf);
        } else {
            ++m_failedCount;
            // A recipient that failed before its RCPT TO went out is named here, or
            // nowhere in the report.
            if (m_recipientNamed)
                WriteSendStatus::AppendSendErrorToReport(status, report, reply);
            else
                WriteSendStatus::AppendSendErrorToReport(
                    status, row.value(QStringLiteral("G-Email")).toString(), report, reply);
        }
        // This recipient's lines are in the file before the next one starts.
        m_report.handOver();
        emit overallProgress(++handled, m_recipientCount);
        smtp.ResetMessage(3);
        std::optional<QString> stop = stopAfterOpening(status);
        if (const std::optional<QString> refused = stopAfterRefusedSender(status); !stop)
            stop = refused;
        rows.MoveNext();
        if (m_cancelled) {
            rows.Close();
            db.Close();
            return cancelEnd(qMax<qint64>(0, m_recipientCount - handled));
        }
        // Stopped only while recipients are left; after the last one the run
        // ends as it would have.
        if (stop && !rows.Eof()) {
            rows.Close();
            db.Close();
            return stopEnd(*stop, qMax<qint64>(0, m_recipientCount - handled));
        }
        yield();
    }
    rows.Close();
    if (rows.failed())
        return unreadable(rows.failure(), handled);
    db.Close();
    return normalEnd();
}
