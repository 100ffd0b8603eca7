#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "components/smtp/HtmlBodyImport.h"
#include "components/smtp/MergedText.h"
#include "components/smtp/SmtpMessageWriter.h"
#include "components/smtp/SmtpSession.h"

#include <optional>

// Our SMTP component: builds one message at a time, saves it, and (through its
// session half) sends it. It reads no settings and no window: every caller
// configures it through its properties, and a property that was never set keeps
// the component's own default, so a setting that matches nothing simply leaves
// the property alone.
//
// The message stays a model (recipients, headers, body texts, attachments) until
// it is saved or sent, so that ReplaceToken works on the literal text of every
// body part before anything is encoded.
class SmtpComponent : public QObject
{
    Q_OBJECT

public:
    // Statuses of the message operations; 0 is success. The session statuses
    // (5, 7, 8, 9, 15 ... 27) follow the same numbering.
    enum Status : int {
        Ok = 0,
        Exception = 1,
        OutOfMemory = 3,
        BodyOrAttachmentError = 4,
        FileOpenError = 10,
        FileReadError = 11,
    };

    // ImportHtmlBody's own statuses.
    enum ImportStatus : int {
        ImportOk = 0,
        ImportOpenFailed = 1,
        ImportReadFailed = 2,
        ImportInvalidParameter = 3,
        ImportParseFailed = 101,
    };

    enum OptionFlag : int {
        ExtendedCharsets = 0x10,     // header words in UTF-8 whatever the message charset
        NoSenderReceiverHeaders = 0x40,
        NoAuthInMailFrom = 0x100,
    };

    enum AttachmentFlag : int {
        AttachBase64 = 0,
        AttachQuotedPrintable = 64,
        AttachUnencoded = 512,
    };

    enum ImportFlag : int {
        ImportEmbedPictures = 2,
        ImportTextPart = 4,
    };

    enum RecipientKind : int { To = 1, Cc = 2 };

    struct Recipient
    {
        QString name;
        QString address;
        int kind = To;
    };

    explicit SmtpComponent(QObject *parent = nullptr);
    ~SmtpComponent() override;

    // ---- Properties. Each getter gives what was set, or nothing when unset; the
    // component's own default then applies (noted beside each).

    // Session properties, used by the session half (connect, log in, send).
    void setThreadMode(int mode) { m_threadMode = mode; }              // default 1
    std::optional<int> threadMode() const { return m_threadMode; }
    void setOptionFlags(int flags) { m_optionFlags = flags; }          // default 0
    std::optional<int> optionFlags() const { return m_optionFlags; }
    void setMailServer(const QString &server) { m_mailServer = server; }  // default ""
    std::optional<QString> mailServer() const { return m_mailServer; }
    void setPort(int port) { m_port = port; m_portText.reset(); }       // default 25
    // The port as a setting or a field holds it. A decimal number is the port (one
    // past 32 bits keeps its sign at the 32-bit limit, so it stays out of range);
    // any other text is kept, and every opening then fails with status 9, naming
    // it as written. The empty text is no port: the opening fails with status 9
    // rather than going to the default port, which nobody chose.
    void setPort(const QString &written);
    std::optional<int> port() const { return m_port; }
    // The port as written, when it was given as text.
    std::optional<QString> portText() const { return m_portText; }
    void setTimeout(int seconds) { m_timeout = seconds; }              // default 60
    std::optional<int> timeout() const { return m_timeout; }
    void setLocalHostName(const QString &name) { m_localHostName = name; }  // default: ours
    std::optional<QString> localHostName() const { return m_localHostName; }
    void setUserName(const QString &name) { m_userName = name; }       // default: no log-in
    std::optional<QString> userName() const { return m_userName; }
    void setPassword(const QString &password) { m_password = password; }
    std::optional<QString> password() const { return m_password; }
    void setAuthMode(int mode) { m_authMode = mode; }                  // 1 LOGIN, 2 CRAM-MD5, 4 NTLM
    std::optional<int> authMode() const { return m_authMode; }
    void setPipelining(int on) { m_pipelining = on; }                  // default 0
    std::optional<int> pipelining() const { return m_pipelining; }
    void setDsnNotify(int value) { m_dsnNotify = value; }              // unset: no NOTIFY
    std::optional<int> dsnNotify() const { return m_dsnNotify; }
    void setDsnReturn(int value) { m_dsnReturn = value; }              // unset: no RET
    std::optional<int> dsnReturn() const { return m_dsnReturn; }

    // Message properties.
    void setFromName(const QString &name) { m_fromName = name; }       // default ""
    std::optional<QString> fromName() const { return m_fromName; }
    void setFromAddress(const QString &address) { m_fromAddress = address; }  // default ""
    std::optional<QString> fromAddress() const { return m_fromAddress; }
    // 0 none, 1 quoted-printable, 2 base64. ContentEncoding is the main body part
    // (the text, or the HTML), ContentEncoding2 the text part made beside an HTML
    // body. Unencoded text with lines over 998 bytes goes quoted-printable.
    void setContentEncoding(int encoding) { m_contentEncoding = encoding; }    // default 1
    std::optional<int> contentEncoding() const { return m_contentEncoding; }
    void setContentEncoding2(int encoding) { m_contentEncoding2 = encoding; }  // default 1
    std::optional<int> contentEncoding2() const { return m_contentEncoding2; }
    void setCharSet(const QString &charset) { m_charSet = charset; }   // default/""; UTF-8
    std::optional<QString> charSet() const { return m_charSet; }
    void setWrapLength(int length) { m_wrapLength = length; }          // default 0 (none)
    std::optional<int> wrapLength() const { return m_wrapLength; }
    void setBoundaryPrefix(const QString &prefix) { m_boundaryPrefix = prefix; }
    std::optional<QString> boundaryPrefix() const { return m_boundaryPrefix; }
    void setPriority(const QString &priority) { m_priority = priority; }  // "1", "3", "5"
    std::optional<QString> priority() const { return m_priority; }
    void setSubject(const QString &subject) { m_subject = subject; }   // default: none
    std::optional<QString> subject() const { return m_subject; }
    void setBodyFormat(int format) { m_bodyFormat = format; }          // 0 text, 1 HTML
    std::optional<int> bodyFormat() const { return m_bodyFormat; }
    void setBodyText(const QString &text)
    {
        mergePendingTokens();
        m_bodyText = text;
    }
    QString bodyText() const
    {
        mergePendingTokens();
        return m_bodyText;
    }
    // A plain, non-MIME message (a text body, attachments uuencoded into it): no
    // MIME header at all when all of it is ASCII, else only MIME-Version and the
    // body's Content-Type and Content-Transfer-Encoding.
    void setPlainMessage(bool plain) { m_plainMessage = plain; }       // default false
    bool plainMessage() const { return m_plainMessage; }

    // ---- Message operations.

    void AddRecipient(const QString &name, const QString &address, int kind);
    // Kept across ResetMessage, like every property.
    void AddHeader(const QString &name, const QString &value);
    // Flags 0 base64, 64 quoted-printable, 512 unencoded. 10 when the file does
    // not open, 11 when it cannot be read; the message stays usable.
    int AddAttachment(const QString &path, const QString &reserved, int flags);
    // A uuencoded block in the body text (non-MIME messages).
    int AddPlainAttachment(const QString &path, int flags);
    // The HTML body from a file: flags 2, or 6 to add a generated text part. The
    // document's local pictures become related parts; relative references are
    // resolved against `baseFolder` (default: the file's own folder). A picture
    // is read only from a file that `files` allows.
    int ImportHtmlBody(const QString &path, int flags, const QString &baseFolder = QString(),
                       const FileConfinement &files = FileConfinement());
    // The pictures of the last imported body that could not go out, with their
    // references left out of it; empty after ResetMessage.
    const QList<HtmlBodyImport::LeftOut> &picturesLeftOut() const { return m_picturesLeftOut; }
    // Replaces the literal token by the value in every body part (flag 1).
    int ReplaceToken(const QString &token, const QString &value, int flags);
    // Each (token, value) in turn, with the same result as ReplaceToken called for
    // each in order, but without a pass over every body part per token.
    int ReplaceTokens(const QList<std::pair<QString, QString>> &replacements);
    // One header text encoded as RFC 2047 words: method 1 "Q", 2 "B", in the given
    // charset (empty: UTF-8). "ERR:..." when the text cannot be written in it.
    QString EncodeHeader(const QString &text, const QString &charset, int method, int flags);
    // Writes exactly the bytes that Send transmits to a server that takes 8-bit
    // content. A file its owner may not write (read-only) is left as it is: 10.
    int SaveMessage(const QString &path);
    // The system's reason when the last SaveMessage could not write its file.
    QString saveError() const { return m_saveError; }
    // Flag 3: drops recipients, attachments, body and subject; properties and
    // added headers stay.
    void ResetMessage(int flags);

    // ---- The message as it goes out (used by SaveMessage and by Send).

    // The whole message, CR LF line ends, the last line with its own, dot-stuffing
    // not applied. Empty, with
    // `status` set, when it cannot be built. Without `eightBitAllowed` every part
    // is 7-bit, for a server that does not offer 8BITMIME.
    QByteArray messageBytes(int *status = nullptr, bool eightBitAllowed = true) const;
    // The envelope: the sender address and the addresses of every recipient.
    QString envelopeFrom() const;
    QStringList envelopeRecipients() const;
    const QList<Recipient> &recipients() const { return m_recipients; }

    // ---- Session half (SmtpComponentSession.cpp), on our own SMTP client.

    // A certificate file (PEM) trusted besides the system's store, for a server
    // with a certificate of its own; the test server's, in the tests.
    void setTrustedCertificateFile(const QString &path) { m_trustedCertificateFile = path; }
    QString trustedCertificateFile() const { return m_trustedCertificateFile; }

    // Connects, greets and logs in (flags: none defined, pass 0). 0 or a status.
    int OpenSession(int flags);
    // Why the last OpenSession, or the last Send that had to open the session
    // again, could not open it (see SmtpSession::OpeningFailure).
    SmtpSession::OpeningFailure openingFailure() const;
    // Why the last OpenSession, Send or CloseSession failed: the server's reply
    // that decided it and our reason (see SmtpSession::Failure).
    SmtpSession::Failure lastFailure() const;
    // The server's greeting and its EHLO reply, as it gave them.
    QString ServerInfo() const;
    // Sends the built message to its recipients over the open session; without
    // one, connects, sends this message alone and quits.
    int Send();
    // QUIT; 0 when no session is open.
    int CloseSession(int flags);
    // After a run's last message or after Abort; the session stays for CloseSession.
    void Finish();
    // Ends the call in progress, which then returns 20.
    void Abort();

signals:
    // The conversation with the server, one line at a time with its CR LF; the
    // log-in exchange masked.
    void ConnectLog(const QString &text);
    // Bytes of the current message sent so far, and its size.
    void Progress(int done, int total);

private:
    SmtpSession &session();

    SmtpSession *m_session = nullptr;   // made on first use
    QString m_trustedCertificateFile;

private:
    friend class SmtpMessageWriter;

    struct Attachment
    {
        QString path;
        QString fileName;
        QByteArray data;
        int flags = 0;
        bool plain = false;      // uuencoded into the body text
    };
    struct RelatedPart
    {
        QString contentId;
        QString fileName;
        QString mimeType;
        QByteArray data;
    };
    struct Header
    {
        QString name;
        QString value;
    };

    // Session properties.
    std::optional<int> m_threadMode;
    std::optional<int> m_optionFlags;
    std::optional<QString> m_mailServer;
    std::optional<int> m_port;
    std::optional<QString> m_portText;
    std::optional<int> m_timeout;
    std::optional<QString> m_localHostName;
    std::optional<QString> m_userName;
    std::optional<QString> m_password;
    std::optional<int> m_authMode;
    std::optional<int> m_pipelining;
    std::optional<int> m_dsnNotify;
    std::optional<int> m_dsnReturn;

    // Message properties.
    std::optional<QString> m_fromName;
    std::optional<QString> m_fromAddress;
    std::optional<int> m_contentEncoding;
    std::optional<int> m_contentEncoding2;
    std::optional<QString> m_charSet;
    std::optional<int> m_wrapLength;
    std::optional<QString> m_boundaryPrefix;
    std::optional<QString> m_priority;
    std::optional<QString> m_subject;
    std::optional<int> m_bodyFormat;
    bool m_plainMessage = false;

    // The message model. The texts and their merges change in const reads too:
    // tokens replaced one at a time wait in m_pendingTokens and are merged
    // together when the message is next read or changed, in one pass as
    // ReplaceTokens makes it, not in a copy of every body text per token.
    mutable QString m_bodyText;
    mutable QString m_htmlBody;
    mutable QString m_htmlTextPart;      // generated text part of an imported HTML body
    // While the HTML body and its text part are the import's, merged once: the
    // two above hold the texts before the merge, these where the values went.
    mutable std::optional<MergedText> m_htmlMerge;
    mutable std::optional<MergedText> m_htmlTextMerge;
    // Where the tokens stand in each body text, found once for a run's document.
    mutable MergedText::Places m_bodyPlaces;
    mutable MergedText::Places m_htmlPlaces;
    mutable MergedText::Places m_htmlTextPlaces;
    mutable QList<std::pair<QString, QString>> m_pendingTokens;
    void mergePendingTokens() const;
    bool m_hasHtmlBody = false;
    bool m_hasHtmlTextPart = false;
    QList<RelatedPart> m_related;
    QList<HtmlBodyImport::LeftOut> m_picturesLeftOut;
    QList<Recipient> m_recipients;
    QList<Attachment> m_attachments;
    QList<Header> m_headers;

    // The files attached so far, by path: a run attaches the same files to every
    // message, and reading them again each time costs more than sending them.
    struct CachedFile
    {
        qint64 size = -1;
        qint64 modified = 0;
        QByteArray data;
    };
    QHash<QString, CachedFile> m_files;
    qint64 m_cachedBytes = 0;
    // An attachment is a regular file of at most this size.
    static constexpr qint64 MaxAttachmentBytes = 256 * 1024 * 1024;
    int readAttachment(const QString &path, QByteArray *data);

    // The last HTML body imported and what came of it: a run imports the same
    // document for every message.
    struct ImportedDocument
    {
        QString path;
        int flags = 0;
        QString baseFolder;
        FileConfinement files;
        QByteArray bytes;
        HtmlBodyImport import;
    };
    ImportedDocument m_lastImport;

    // Fixed at the first build of a message and kept until ResetMessage, so that
    // saving and sending the same message give the same bytes.
    mutable QByteArray m_messageId;
    QString m_saveError;
    mutable QByteArray m_date;
    mutable quint64 m_boundarySeed = 0;
    // The buffer the last message was written into, kept for the next one.
    mutable QByteArray m_wire;
    mutable SmtpMessageWriter::EncodedParts m_encodedParts;
};
