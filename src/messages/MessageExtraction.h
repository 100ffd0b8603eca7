#pragma once

#include "components/message/MailMessage.h"

#include <QString>
#include <QStringList>

#include <memory>

// The extraction of "Extract Mail Message" (ExtraForm4): a stored message is taken
// apart into the outputs the user has chosen.
class MessageExtraction
{
public:
    struct Choices
    {
        QString messagePath;
        int format = MailMessage::Text;
        QString attachmentsFolder;     // ExtractPath1
        bool includeBodyParts = false;
        QString bodyFile;              // ExtractPath2
        QString embeddedFolder;        // ExtractPath3
        QString recipientsFile;        // ExtractPath4
        QString timestampsFile;        // ExtractPath5
    };

    enum class Outcome { Extracted, NoFile, Refused, LoadFailed };

    // Asks and tells through the program's prompts. NoFile: the caller puts the
    // focus into the message path box.
    Outcome run(const Choices &choices);

    // The lines of the recipients and timestamps files.
    static QStringList recipientLines(const QList<MessageRecipient> &recipients);
    static QStringList timeStampLines(const QList<TimeStamp> &stamps);
    // A trace date as the system shows a date and time (see timeStampLines).
    static QString dateTimeText(const QDateTime &moment);

    const MailMessage *message() const { return m_message.get(); }

private:
    std::unique_ptr<MailMessage> m_message;
};
