#pragma once

#include "components/message/MessageAttachment.h"
#include "components/message/ReceivedHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One recipient of the message's To, Cc or Bcc header.
struct MessageRecipient
{
    enum Kind { Normal = 1, CarbonCopy = 2, BlindCarbonCopy = 3 };
    int Type = Normal;
    QString Name;
    QString Address;
};

// Our message object: reads a stored message file and gives its subject, its
// body in the asked format, its parts, recipients and trace entries. A new
// object serves each operation.
class MailMessage
{
public:
    // Formats of Body.
    enum Format { Text = 0, Html = 1, Rtf = 2, Xml = 3 };

    enum LoadFlag {
        // Writes the HTML body with its embedded files into a new folder inside
        // TempFolder (see HtmlBodyFolder).
        DecodeHtmlBody = 2,
        // Header words that break the encoded-word rules (a word inside quotes,
        // no blank around it) are decoded anyway, as most mail programs do.
        LenientHeaders = 8,
    };

    // LoadFile's statuses; every status not in this list counts as success.
    enum Status {
        Ok = 0,
        OutOfMemory = 14,
        Exception = 206,
        BinhexError = 257,
        FileIoError = 258,
        NoBoundary = 259,
        UnknownEncoding = 275,
        BinhexCrcError = 1002,
    };

    MailMessage();
    ~MailMessage();
    MailMessage(const MailMessage &) = delete;
    MailMessage &operator=(const MailMessage &) = delete;

    void setTempFolder(const QString &folder) { m_tempFolder = folder; }
    QString TempFolder() const { return m_tempFolder; }

    // A message file is read only when it is a regular file of at most this size: a
    // pipe would block the window for ever, and a device would fill the memory.
    static constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;

    // Reads the message file. `reserved` is not used.
    int LoadFile(const QString &path, int format, int flags, int reserved = 0);
    // The same for a message held in memory.
    int LoadData(const QByteArray &data, int format, int flags);

    QString Subject() const { return m_subject; }
    // In the format given to the load. Text bodies have CR LF line ends; HTML
    // asked of a message without an HTML body gives its text.
    QString Body() const { return m_body; }
    // The folder inside TempFolder that holds the HTML body as "index.htm" beside
    // its embedded files (references to them rewritten to the files); "" when the
    // message has no HTML body or none was written.
    QString HtmlBodyFolder() const { return m_htmlBodyFolder; }

    // Stands for this loaded message where a number has to (the printer); 0 before
    // a successful load.
    quint32 Handle() const { return m_handle; }
    static const MailMessage *fromHandle(quint32 handle);

    const QList<MessageAttachment> &Attachments() const { return m_attachments; }
    const QList<MessageRecipient> &Recipients() const { return m_recipients; }
    const QList<TimeStamp> &TimeStamps() const { return m_timeStamps; }

    // The header lines a printout shows: "From", "To", "Cc", "Date", "Subject",
    // decoded, in that order; missing ones are left out.
    const QList<std::pair<QString, QString>> &displayHeaders() const { return m_displayHeaders; }
    // The plain text of the body (converted from the HTML when there is no text part).
    QString bodyText() const { return m_text; }
    // Whether Body holds the HTML body (HTML asked, and the message has one).
    bool bodyIsHtml() const { return m_bodyIsHtml; }

    // The message box text for a failure status of LoadFile; "" for success.
    static QString LoadFailureText(int status);
    // The same, followed by the file and why it could not be read when the last
    // LoadFile failed on reading it.
    QString LoadFailureMessage(int status) const;

private:
    void clear();

    QString m_tempFolder;
    QString m_readFailure;
    QString m_subject;
    QString m_body;
    QString m_text;
    QString m_htmlBodyFolder;
    quint32 m_handle = 0;
    bool m_bodyIsHtml = false;
    QList<MessageAttachment> m_attachments;
    QList<MessageRecipient> m_recipients;
    QList<TimeStamp> m_timeStamps;
    QList<std::pair<QString, QString>> m_displayHeaders;

    friend class MessageReader;
};
