/*
 * Loads a stored message and writes the chosen parts of it to files and folders. run first checks
 * the choices, then loads the message with a fresh work folder, then writes the outputs in a fixed
 * order, collecting failures instead of stopping. The recipients and timestamps files get their
 * lines from the static helpers, which need no loaded message. The message stays in the object
 * after run, until the next run that passes the checks replaces it.
 */
#include "messages/MessageExtraction.h"

#include "messages/FolderCopy.h"
#include "messages/MessageLoadFlags.h"
#include "messages/TextFileLines.h"
#include "messages/WorkFolder.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The checks before anything is read: one message each, in this order.
QString refusal(const MessageExtraction::Choices &c)
{
    if (c.attachmentsFolder.isEmpty() && c.bodyFile.isEmpty() && c.embeddedFolder.isEmpty()
        && c.recipientsFile.isEmpty() && c.timestampsFile.isEmpty())
        return QStringLiteral("There is nothing to export.");
    // The emptiness test is needed because two outputs that were not chosen are both empty strings
    // and would count as the same file. If the first path is set and the second equals it, both
    // are set.
    if (!c.bodyFile.isEmpty() && c.recipientsFile == c.bodyFile)
        return QStringLiteral("You cannot assign a single file for both Message Body and Recipients.");
    if (!c.bodyFile.isEmpty() && c.timestampsFile == c.bodyFile)
        return QStringLiteral("You cannot assign a single file for both Message Body and Timestamps.");
    if (!c.recipientsFile.isEmpty() && c.timestampsFile == c.recipientsFile)
        return QStringLiteral("You cannot assign a single file for both Recipients and Timestamps.");
    return QString();
}

// An empty text marks an unknown type, and recipientLines leaves such a recipient out.
QString recipientType(int type)
{
    switch (type) {
    case MessageRecipient::Normal:
        return QStringLiteral("Type: Normal recipient");
    case MessageRecipient::CarbonCopy:
        return QStringLiteral("Type: Carbon copy recipient");
    case MessageRecipient::BlindCarbonCopy:
        return QStringLiteral("Type: Blind carbon copy recipient");
    default:
        return QString();
    }
}

// The locale's long time form without its zone: the time of a trace entry is the
// header's own, not of the zone this computer is in.
QString longTimeFormat()
{
    // With "HH:mm:ss t" the match is " t", which becomes one blank, and trimming leaves
    // "HH:mm:ss". The blank keeps the neighbours apart where a locale puts the zone in the middle.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

} // namespace

// A valid moment gives the date and time, or the date alone at exactly midnight. An invalid one
// gives only the time 0:00:00 in the locale's form, without a date.
QString MessageExtraction::dateTimeText(const QDateTime &moment)
{
    const QLocale locale;
    const QTime time = moment.isValid() ? moment.time() : QTime(0, 0);
    const QString timeText = locale.toString(time, longTimeFormat());
    if (!moment.isValid())
        return timeText;
    const QString dateText = locale.toString(moment.date(), QLocale::ShortFormat);
    if (time == QTime(0, 0))
        return dateText;
    return dateText + QLatin1Char(' ') + timeText;
}

// Each recipient of a known type takes four lines, the last a "-" that closes the entry. No
// recipients give an empty list.
QStringList MessageExtraction::recipientLines(const QList<MessageRecipient> &recipients)
{
    QStringList lines;
    for (const MessageRecipient &recipient : recipients) {
        const QString type = recipientType(recipient.Type);
        if (type.isEmpty())
            continue;
        lines << QStringLiteral("Name: ") + recipient.Name
              << QStringLiteral("Address: ") + recipient.Address << type << QStringLiteral("-");
    }
    return lines;
}

QStringList MessageExtraction::timeStampLines(const QList<TimeStamp> &stamps)
{
    QStringList lines;
    // A bias of 60 becomes " 60 " and one of -300 becomes "-300 ". The value is widened before
    // std::abs, since the smallest 32-bit number has no positive counterpart in its own type.
    for (const TimeStamp &stamp : stamps) {
        // A number the way the old reports printed it: a blank where a plus sign
        // would be, one blank after.
        const QString bias = (stamp.TimeZoneBias < 0 ? QStringLiteral("-") : QStringLiteral(" "))
            + QString::number(std::abs(qint64(stamp.TimeZoneBias))) + QLatin1Char(' ');
        // Nine lines for each entry, with empty fields keeping their label, so the lines of an
        // entry stay at fixed positions.
        lines << QStringLiteral("By: ") + stamp.By
              << QStringLiteral("DateTime: ") + dateTimeText(stamp.DateTime)
              << QStringLiteral("For: ") + stamp.For << QStringLiteral("From: ") + stamp.From
              << QStringLiteral("ID: ") + stamp.ID << QStringLiteral("Protocol: ") + stamp.Protocol
              << QStringLiteral("TimeZoneBias: ") + bias << QStringLiteral("Via: ") + stamp.Via
              << QStringLiteral("-");
    }
    return lines;
}

MessageExtraction::Outcome MessageExtraction::run(const Choices &c)
{
    UserPrompts &prompts = Platform::prompts();
    if (c.messagePath.isEmpty()) {
        prompts.messageBox(QStringLiteral("Please specify a file."), MessageIcon::Exclamation);
        return Outcome::NoFile;
    }
    const QString refused = refusal(c);
    if (!refused.isEmpty()) {
        prompts.messageBox(refused, MessageIcon::Exclamation);
        return Outcome::Refused;
    }

    // A new object for each run, so nothing of the message loaded before can get into these
    // outputs.
    m_message = std::make_unique<MailMessage>();
    const QString work = WorkFolder::create();
    m_message->setTempFolder(work);
    // Without a work folder the flags leave out the decoding of the HTML body, which needs a place
    // to write to.
    const int status = m_message->LoadFile(c.messagePath, c.format, MessageLoadFlags(!work.isEmpty()));
    // An empty text means that the load succeeded; the status itself is not compared here.
    const QString failure = m_message->LoadFailureMessage(status);
    if (!failure.isEmpty()) {
        prompts.messageBox(failure, MessageIcon::Exclamation);
        return Outcome::LoadFailed;
    }

    // A failing output is passed over and the next one follows; the user is told
    // which ones failed rather than that everything went well.
    QStringList failed;
    // Takes the result of one output and notes its path if it failed. It holds a reference to the
    // list, which must therefore outlive it.
    const auto check = [&failed](bool written, const QString &what) {
        if (!written)
            failed << QDir::toNativeSeparators(what);
    };
    if (!c.attachmentsFolder.isEmpty()) {
        for (const MessageAttachment &part : m_message->Attachments()) {
            // File attachments are always taken, body parts only when the user asked for them, and
            // other kinds not at all.
            const bool wanted = part.Kind == MessageAttachment::FileAttachment
                || (c.includeBodyParts && part.Kind == MessageAttachment::BodyPart);
            if (!wanted)
                continue;
            const QString file = QDir(c.attachmentsFolder).filePath(part.FileName);
            check(part.SaveAs(file, 1) == 0, file);
        }
    }
    if (!c.bodyFile.isEmpty())
        check(TextFileLines::write(c.bodyFile, {m_message->Body()}), c.bodyFile);
    // The work folder was filled by LoadFile above, so this copy has to come after the load. Files
    // of the same name in the target are replaced.
    if (!c.embeddedFolder.isEmpty() && !work.isEmpty())
        check(FolderCopy::copyContent(work, c.embeddedFolder, FolderCopy::Conflict::Replace).ok,
              c.embeddedFolder);
    if (!c.recipientsFile.isEmpty())
        check(TextFileLines::write(c.recipientsFile, recipientLines(m_message->Recipients())),
              c.recipientsFile);
    // Written even without entries, so no earlier message's entries stay behind.
    if (!c.timestampsFile.isEmpty())
        check(TextFileLines::write(c.timestampsFile, timeStampLines(m_message->TimeStamps())),
              c.timestampsFile);

    if (!failed.isEmpty()) {
        prompts.messageBox(QStringLiteral("These could not be written:\r\n") + failed.join(QStringLiteral("\r\n")),
                           MessageIcon::Exclamation);
        return Outcome::PartlyWritten;
    }
    prompts.messageBox(QStringLiteral("Extract process has been completed."),
                       MessageIcon::Information);
    return Outcome::Extracted;
}
