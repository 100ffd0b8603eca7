// GMime before any Qt header (see GMimeSupport.h).
#include "components/smtp/GMimeSupport.h"

#include "components/message/MailMessage.h"

#include "components/message/BodyFormats.h"
#include "components/message/SafeFileName.h"
#include "components/smtp/CharsetCodec.h"
#include "components/smtp/DocumentReferences.h"
#include "components/smtp/HtmlBodyImport.h"
#include "components/smtp/HtmlTree.h"
#include "components/htmledit/HtmlEncoding.h"
#include "platform/FileRead.h"
#include "platform/FileSave.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

namespace {

using gmime::ensureGMime;
using gmime::Ref;

// Maps a handle to the message that holds it, without owning it. A message must take its entry out
// before it goes away, which clear() and the destructor do.
QHash<quint32, const MailMessage *> &handles()
{
    static QHash<quint32, const MailMessage *> table;
    return table;
}

// Zero means "no handle" in m_handle, so it is never given out: when the counter wraps from
// 4294967295 to 0 it moves on to 1. Numbers still in the table are passed over as well.
quint32 nextHandle()
{
    static quint32 last = 0;
    do {
        ++last;
    } while (last == 0 || handles().contains(last));
    return last;
}

// GMime answers null for a value that is absent; here that becomes an empty string.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// All line ends go through LF, so "a\r\nb\rc\n" comes out with exactly three CRLFs and none
// doubled.
QString crlf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Gives the part's bytes with the transfer encoding undone, but with no charset conversion. A part
// without content gives an empty array.
QByteArray decodedContent(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return QByteArray();
    Ref<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, memory.p);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
    // The byte array belongs to the stream, so its bytes are copied before the stream goes out of
    // scope.
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

QString partText(GMimePart *part)
{
    // mimeType() can call a part text/plain that GMime did not build as a text part; its bytes are
    // read as UTF-8 instead of by a declared charset.
    if (!GMIME_IS_TEXT_PART(part))
        return QString::fromUtf8(decodedContent(part));
    char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    const QString result = fromUtf8(text);
    g_free(text);
    return result;
}

bool isType(GMimeObject *object, const char *type, const char *subtype)
{
    GMimeContentType *contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

QString mimeType(GMimeObject *object)
{
    // A type without a subtype ("text") is no valid type, and a part whose type
    // cannot be read is plain text.
    const char *raw = g_mime_object_get_header(object, "Content-Type");
    // Only what stands before the first ';' is tested, since a parameter such as name="a/b" may
    // have a slash of its own.
    if (raw && !QByteArray(raw).split(';').constFirst().contains('/'))
        return QStringLiteral("text/plain");
    GMimeContentType *contentType = g_mime_object_get_content_type(object);
    if (!contentType)
        return QStringLiteral("text/plain");
    char *text = g_mime_content_type_get_mime_type(contentType);
    // Lower case is needed because readParts() and suffixFor() compare types exactly.
    const QString result = fromUtf8(text).toLower();
    g_free(text);
    return result;
}

bool isAttachmentDisposition(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

// A part without a Content-Disposition is neither inline nor an attachment. readParts() relies on
// that third state: a named text without a disposition is not taken as the text body, one marked
// inline can be.
bool isInlineDisposition(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    const char *name = disposition ? g_mime_content_disposition_get_disposition(disposition)
                                   : nullptr;
    return name && g_ascii_strcasecmp(name, GMIME_DISPOSITION_INLINE) == 0;
}

// The parameters of a header value, names in lower case, quotes removed, in the
// order given.
QList<std::pair<QByteArray, QByteArray>> parameters(const QByteArray &value)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    // Starts at the first ';', so the value itself ("attachment") is skipped, and a header without
    // parameters gives an empty list.
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;
        const qsizetype equals = value.indexOf('=', i);
        const qsizetype semicolon = value.indexOf(';', i);
        if (equals < 0)
            break;
        // A piece without '=' is passed over: in "attachment; foo; filename=x" only filename is
        // returned.
        if (semicolon >= 0 && semicolon < equals) {
            i = semicolon;
            continue;
        }
        const QByteArray name = value.mid(i, equals - i).trimmed().toLower();
        qsizetype at = equals + 1;
        while (at < value.size() && (value.at(at) == ' ' || value.at(at) == '\t'))
            ++at;
        QByteArray text;
        if (at < value.size() && value.at(at) == '"') {
            // Inside quotes a ';' is plain text, and a backslash is dropped in favour of the
            // character after it. Without a closing quote the value runs to the end of the header.
            for (++at; at < value.size() && value.at(at) != '"'; ++at) {
                if (value.at(at) == '\\' && at + 1 < value.size())
                    ++at;
                text.append(value.at(at));
            }
            i = value.indexOf(';', at);
        } else {
            const qsizetype end = value.indexOf(';', at);
            text = value.mid(at, end < 0 ? -1 : end - at).trimmed();
            // With no further ';' this is -1, which ends the outer loop.
            i = end;
        }
        out.append({name, text});
    }
    return out;
}

// A parameter split into numbered sections ("name*0*=utf-8''..; name*1=..."), put
// together in the order of their numbers whatever the order they are written in;
// nothing when the header has no such sections.
std::optional<QString> sectionedParameter(const char *header, const QByteArray &name)
{
    if (!header)
        return std::nullopt;
    struct Section
    {
        int number;
        bool encoded;
        QByteArray text;
    };
    QList<Section> sections;
    // Matches what follows the bare name: "*0" or "*12*", the last star marking percent-encoded
    // text. Three digits at most keep toInt() in range. An unnumbered "filename*" does not match
    // and is left to GMime.
    static const QRegularExpression numbered(QStringLiteral("^\\*([0-9]{1,3})(\\*?)$"));
    for (const auto &[key, text] : parameters(QByteArray(header))) {
        if (!key.startsWith(name))
            continue;
        const QRegularExpressionMatch m = numbered.match(QString::fromLatin1(key.mid(name.size())));
        if (m.hasMatch())
            sections.append({m.captured(1).toInt(), !m.captured(2).isEmpty(), text});
    }
    if (sections.isEmpty())
        return std::nullopt;
    // Being stable, the sort keeps sections with the same number in the order they were written;
    // both go into the result.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section &a, const Section &b) { return a.number < b.number; });

    // The charset stands before the first section's text: "charset'language'text".
    QString charset;
    if (sections.constFirst().encoded) {
        QByteArray &first = sections.first().text;
        const qsizetype quote1 = first.indexOf('\'');
        const qsizetype quote2 = quote1 < 0 ? -1 : first.indexOf('\'', quote1 + 1);
        // "utf-8''caf%C3%A9" splits into the charset "utf-8" and the text "caf%C3%A9". Without
        // both quotes the text stays whole and the charset empty.
        if (quote2 >= 0) {
            charset = QString::fromLatin1(first.left(quote1));
            first = first.mid(quote2 + 1);
        }
    }
    // Sections are joined as bytes before any charset is applied, because a multi-byte character
    // may be split between two of them. A '%' in a section not marked as encoded is kept
    // literally.
    QByteArray bytes;
    for (const Section &section : sections)
        bytes += section.encoded ? QByteArray::fromPercentEncoding(section.text) : section.text;
    if (const std::optional<QString> text =
            CharsetCodec::decode(bytes, charset.isEmpty() ? QStringLiteral("us-ascii") : charset))
        return *text;
    // Reached when the codec gives no text for the charset. Bytes that are not valid UTF-8 are
    // then read as Latin-1, which gives a character for every byte.
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}

// The file name a part gives itself: the disposition's, else the type's name.
QString fileNameOf(GMimeObject *object)
{
    // The sources are tried in falling order: the sectioned filename, GMime's filename, the
    // sectioned name, GMime's name. Sections go before GMime's own reading so that their numbers
    // decide the order. An empty plain filename moves on to the type's name.
    const char *disposition = g_mime_object_get_header(object, "Content-Disposition");
    if (const std::optional<QString> name = sectionedParameter(disposition, "filename"))
        return *name;
    const QString filename = fromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
    if (!filename.isEmpty())
        return filename;
    if (const std::optional<QString> name =
            sectionedParameter(g_mime_object_get_header(object, "Content-Type"), "name"))
        return *name;
    return fromUtf8(g_mime_object_get_content_type_parameter(object, "name"));
}

// Encoded words written without blank between them ("=?utf-8?b?w7w=?==?utf-8?q?w6Q=?=")
// are two words: the blank that parts them is dropped when they are decoded.
bool partGluedWords(QByteArray &value)
{
    // The lookahead leaves the start of the next word unconsumed, so in a row of three glued words
    // the second is matched in its turn and both joins get a blank.
    static const QRegularExpression glued(
        QStringLiteral("(=\\?[^?\\s]+\\?[bBqQ]\\?[^?\\s]*\\?=)(?==\\?)"));
    // Latin-1 maps each byte to one character and back, so raw 8-bit bytes in the value survive
    // the round trip.
    QString text = QString::fromLatin1(value);
    if (!glued.match(text).hasMatch())
        return false;
    text.replace(glued, QStringLiteral("\\1 "));
    value = text.toLatin1();
    return true;
}

// RFC 5322 ends the header at the first line that is no header field: a line
// without a colon (not a folded one) starts the body, as other readers take it.
QByteArray bodyFromStrayLine(const QByteArray &data)
{
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype newline = data.indexOf('\n', pos);
        qsizetype end = newline < 0 ? data.size() : newline;
        const bool cr = end > pos && data.at(end - 1) == '\r';
        const QByteArrayView line(data.constData() + pos, end - pos - (cr ? 1 : 0));
        // The blank line that properly ends the header came first, so there is nothing to repair.
        if (line.isEmpty())
            return data;
        const bool folded = line.front() == ' ' || line.front() == '\t';
        // The "From " line of an mbox file has no field name before a colon, but it is accepted as
        // the very first line.
        const bool envelope = pos == 0 && line.startsWith("From ");
        if (!folded && !envelope && !line.contains(':')) {
            // A blank line goes in before the stray one, in the line's own line-end style:
            // "Subject: a\nhello\n" becomes "Subject: a\n\nhello\n", and "hello" is the first line
            // of the body.
            QByteArray out = data;
            out.insert(pos, cr || newline < 0 ? "\r\n" : "\n");
            return out;
        }
        if (newline < 0)
            break;
        pos = newline + 1;
    }
    return data;
}

// A Content-Transfer-Encoding that names no encoding we know.
bool hasUnknownEncoding(GMimeObject *object)
{
    const char *value = g_mime_object_get_header(object, "Content-Transfer-Encoding");
    if (!value)
        return false;
    const QByteArray name = QByteArray(value).trimmed();
    // GMime answers DEFAULT for a name it does not know. A missing or blank header passes as no
    // encoding at all.
    return !name.isEmpty()
        && g_mime_content_encoding_from_string(name.constData()) == GMIME_CONTENT_ENCODING_DEFAULT;
}

bool lacksBoundary(GMimeMultipart *multipart)
{
    const char *boundary = g_mime_object_get_content_type_parameter(GMIME_OBJECT(multipart),
                                                                    "boundary");
    // A boundary that never turns up leaves the multipart without parts.
    return !boundary || !*boundary || g_mime_multipart_get_count(multipart) == 0;
}

QString suffixFor(const QString &type)
{
    if (type == QLatin1String("text/plain"))
        return QStringLiteral(".txt");
    if (type == QLatin1String("text/html"))
        return QStringLiteral(".htm");
    if (type == QLatin1String("message/rfc822"))
        return QStringLiteral(".eml");
    // A type the MIME database does not know has no preferred suffix and gets ".dat".
    const QString suffix = QMimeDatabase().mimeTypeForName(type).preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral(".dat") : QLatin1Char('.') + suffix;
}

} // namespace

// Walks the parsed message once and fills the message object.
class MessageReader
{
public:
    // The reader keeps a reference, so the message must outlive it. Its leaves and body indexes
    // are not reset anywhere, so one reader serves one read().
    MessageReader(MailMessage &message, int format, int flags)
        : m_message(message), m_format(format), m_flags(flags)
    {
    }

    // Returns a MailMessage status. On failure the message may be partly filled; LoadData() clears
    // it.
    int read(const QByteArray &data);

private:
    struct Leaf
    {
        // Borrowed from the message parsed in read(), so it may be used only while that call runs.
        GMimeObject *object = nullptr;
        QString type;
        QString contentId;
        QString fileName;   // as the message names it
        bool attachment = false;
        bool inlineMarked = false;   // "inline" said outright
        bool inRelated = false;
    };

    int collect(GMimeObject *object, bool inRelated, int depth);
    void readHeaders(GMimeMessage *message);
    void readRecipients(InternetAddressList *list, int type);
    void readParts();
    int writeHtmlBody();
    QString rewrittenReferences(QString html, const QHash<QString, QString> &files) const;

    MailMessage &m_message;
    int m_format;
    int m_flags;
    // Borrowed from the owner in read(), like the leaves' objects, and set before readHeaders()
    // needs it.
    GMimeParserOptions *m_options = nullptr;
    // The parts in document order. Entry i here is attachment i of the message, which
    // writeHtmlBody() relies on.
    QList<Leaf> m_leaves;
    // This and m_htmlLeaf are positions in m_leaves, -1 when the message has no such body.
    int m_textLeaf = -1;
    int m_htmlLeaf = -1;
    QString m_html;
    QString m_date;
};

// Flattens the part tree depth first into m_leaves. The first status other than Ok ends the whole
// walk and is passed up to read(). An attached message is a single leaf; its own parts are not
// visited.
int MessageReader::collect(GMimeObject *object, bool inRelated, int depth)
{
    // Deeper nesting than any mail program writes is a broken or hostile file.
    if (depth > 64)
        return MailMessage::Exception;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        if (lacksBoundary(multipart))
            return MailMessage::NoBoundary;
        // The flag is inherited, so a picture in a multipart/mixed inside a multipart/related
        // still counts as related.
        const bool related = inRelated || isType(object, "multipart", "related");
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
            const int status = collect(g_mime_multipart_get_part(multipart, i), related, depth + 1);
            if (status != MailMessage::Ok)
                return status;
        }
        return MailMessage::Ok;
    }
    if (hasUnknownEncoding(object))
        return MailMessage::UnknownEncoding;

    Leaf leaf;
    leaf.object = object;
    leaf.type = mimeType(object);
    leaf.contentId = fromUtf8(g_mime_object_get_content_id(object));
    leaf.attachment = isAttachmentDisposition(object);
    leaf.inRelated = inRelated;
    leaf.inlineMarked = isInlineDisposition(object);
    leaf.fileName = fileNameOf(object);
    m_leaves.append(leaf);
    return MailMessage::Ok;
}

void MessageReader::readRecipients(InternetAddressList *list, int type)
{
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // A group such as "team: a@b, c@d;" is replaced by its members, nested groups
            // included; the group's name is not kept.
            readRecipients(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)),
                           type);
            continue;
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(address))
            continue;
        MessageRecipient recipient;
        recipient.Type = type;
        recipient.Name = fromUtf8(internet_address_get_name(address));
        recipient.Address =
            fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        m_message.m_recipients.append(recipient);
    }
}

void MessageReader::readHeaders(GMimeMessage *message)
{
    m_message.m_subject = fromUtf8(g_mime_message_get_subject(message));
    GMimeHeaderList *list = g_mime_object_get_header_list(GMIME_OBJECT(message));
    GMimeHeader *subject = list ? g_mime_header_list_get_header(list, "Subject") : nullptr;
    // The subject is decoded a second time, from its raw value, only when it has glued encoded
    // words; otherwise GMime's reading above stands.
    if (subject && g_mime_header_get_raw_value(subject)) {
        char *unfolded = g_mime_utils_header_unfold(g_mime_header_get_raw_value(subject));
        QByteArray raw(unfolded);
        g_free(unfolded);
        if (partGluedWords(raw)) {
            char *decoded = g_mime_utils_header_decode_text(m_options, raw.constData());
            m_message.m_subject = fromUtf8(decoded).trimmed();
            g_free(decoded);
        }
    }
    readRecipients(g_mime_message_get_to(message), MessageRecipient::Normal);
    readRecipients(g_mime_message_get_cc(message), MessageRecipient::CarbonCopy);
    readRecipients(g_mime_message_get_bcc(message), MessageRecipient::BlindCarbonCopy);

    GMimeHeaderList *headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(headers, i);
        const QString name = fromUtf8(g_mime_header_get_name(header));
        // Each Received header is kept in header order. Mail servers add theirs at the top, so the
        // latest hop comes first.
        if (name.compare(QLatin1String("Received"), Qt::CaseInsensitive) != 0)
            continue;
        // Folded lines are one value.
        QString value = fromUtf8(g_mime_header_get_raw_value(header));
        value.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        m_message.m_timeStamps.append(ReceivedHeader::parse(value.trimmed()));
    }

    const auto addressText = [](InternetAddressList *list) {
        if (!list || internet_address_list_length(list) == 0)
            return QString();
        // FALSE asks for readable text instead of encoded words. GMime hands over the string, so
        // it is freed here once copied.
        char *text = internet_address_list_to_string(list, nullptr, FALSE);
        const QString result = fromUtf8(text);
        g_free(text);
        return result;
    };
    const QList<std::pair<QString, QString>> shown = {
        {QStringLiteral("From"), addressText(g_mime_message_get_from(message))},
        {QStringLiteral("To"), addressText(g_mime_message_get_to(message))},
        {QStringLiteral("Cc"), addressText(g_mime_message_get_cc(message))},
        {QStringLiteral("Date"),
         fromUtf8(g_mime_object_get_header(GMIME_OBJECT(message), "Date")).trimmed()},
        {QStringLiteral("Subject"), m_message.m_subject},
    };
    // Absent headers are left out, so no entry in the list has an empty value.
    for (const auto &line : shown) {
        if (!line.second.isEmpty())
            m_message.m_displayHeaders.append(line);
    }
    // Kept beside the display headers for BodyFormats::xml, which takes the date as an argument of
    // its own.
    m_date = fromUtf8(g_mime_object_get_header(GMIME_OBJECT(message), "Date")).trimmed();
}

void MessageReader::readParts()
{
    // The first inline text part of each kind is the body; everything else is a part
    // of its own: a file attachment, or a body part (the pictures of the HTML body,
    // further inline texts).
    for (int i = 0; i < m_leaves.size(); ++i) {
        const Leaf &leaf = m_leaves.at(i);
        // An attached message is a leaf but no GMimePart, so it can never become a body, and the
        // casts to GMIME_PART below hold for both body leaves.
        if (leaf.attachment || !GMIME_IS_PART(leaf.object))
            continue;
        // A named text is a file unless it is marked to be shown.
        if (leaf.type == QLatin1String("text/plain") && m_textLeaf < 0
            && (leaf.fileName.isEmpty() || leaf.inlineMarked))
            m_textLeaf = i;
        else if (leaf.type == QLatin1String("text/html") && m_htmlLeaf < 0)
            m_htmlLeaf = i;
    }

    // Must be read before the next loop, which searches it for the parts' content ids.
    if (m_htmlLeaf >= 0)
        m_html = partText(GMIME_PART(m_leaves.at(m_htmlLeaf).object));

    SafeFileName::Taken taken;
    for (int i = 0; i < m_leaves.size(); ++i) {
        const Leaf &leaf = m_leaves.at(i);
        MessageAttachment part;
        const bool body = i == m_textLeaf || i == m_htmlLeaf;
        // A picture the HTML body shows is part of the body, whatever its
        // disposition says.
        const bool shown = !leaf.contentId.isEmpty()
            && m_html.contains(QStringLiteral("cid:") + leaf.contentId, Qt::CaseInsensitive);
        // A part marked as an attachment is embedded only if the HTML names its id. Any other part
        // is embedded by its place in a multipart/related or by having a content id at all, even
        // when the HTML does not mention it.
        const bool embedded = shown
            || (!leaf.attachment && (leaf.inRelated || !leaf.contentId.isEmpty()));
        const bool inlineText = !leaf.attachment && leaf.fileName.isEmpty()
            && leaf.type.startsWith(QLatin1String("text/"));
        part.Kind = body || embedded || inlineText ? MessageAttachment::BodyPart
                                                   : MessageAttachment::FileAttachment;
        part.ContentType = leaf.type;
        part.ContentId = leaf.contentId;
        // The number is the part's place counted from one: an unnamed text/html leaf at index 2
        // gets "Part3.htm" as its fallback.
        const QString fallback = QStringLiteral("Part%1%2").arg(i + 1).arg(suffixFor(leaf.type));
        part.FileName = taken.take(SafeFileName::plain(leaf.fileName, fallback));
        if (GMIME_IS_PART(leaf.object)) {
            part.setContent(decodedContent(GMIME_PART(leaf.object)));
        } else {
            // An attached message is kept as the file it was.
            Ref<GMimeStream> memory(g_mime_stream_mem_new());
            // Anything that is neither a multipart nor a GMimePart is treated as an attached
            // message here. One without an inner message leaves the stream, and so the content,
            // empty.
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(leaf.object));
            if (inner)
                g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, memory.p);
            GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
            part.setContent(QByteArray(reinterpret_cast<const char *>(bytes->data),
                                       qsizetype(bytes->len)));
        }
        // Runs for every leaf, the two bodies included. Skipping one would shift the attachments
        // against m_leaves.
        m_message.m_attachments.append(part);
    }

    if (m_textLeaf >= 0)
        m_message.m_text = crlf(partText(GMIME_PART(m_leaves.at(m_textLeaf).object)));
    // Mail with only an HTML body gets its text from the HTML, so the text, RTF and XML formats
    // have something to show.
    if (m_htmlLeaf >= 0 && m_textLeaf < 0)
        m_message.m_text = crlf(HtmlBodyImport::toText(m_html));
}

// Copies the HTML piece by piece and puts a file name in place of each "cid:" reference whose id
// is a key of files.
QString MessageReader::rewrittenReferences(QString html, const QHash<QString, QString> &files) const
{
    // src="cid:..." (any attribute, quoted or not) becomes the file's relative name.
    static const QRegularExpression reference(
        QStringLiteral(R"((["'=\s(])cid:([^"'\s)>]+))"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A URL may escape characters of the id: "cid:a%40b" has to find the part whose Content-ID
        // is "a@b".
        const QString id = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
        const auto file = files.constFind(id);
        // Since last does not move, a reference without a file goes out unchanged with the next
        // piece copied.
        if (file == files.cend())
            continue;
        // The 4 is the length of "cid:". In src="cid:x1" the id starts at 9, so positions 0 to 4
        // are copied and the opening quote stays.
        out += QStringView(html).mid(last, m.capturedStart(2) - 4 - last);
        // Escaping turns "a b.png" into "a%20b.png", so a blank or quote in the name cannot end
        // the attribute early.
        out += QString::fromLatin1(QUrl::toPercentEncoding(*file));
        last = m.capturedEnd(2);
    }
    out += QStringView(html).mid(last);
    return out;
}

// Writes the HTML body and its embedded files into a new folder below m_tempFolder. It needs the
// attachments and HTML text filled by readParts(). With no HTML body or no temporary folder set,
// it writes nothing and still returns Ok.
int MessageReader::writeHtmlBody()
{
    const QString work = m_message.m_tempFolder;
    if (m_htmlLeaf < 0 || work.isEmpty())
        return MailMessage::Ok;
    const QDir workDir(work);
    if (!workDir.exists() && !QDir().mkpath(work))
        return MailMessage::FileIoError;
    // Each load gets a folder of its own. mkdir() also fails when the name has been taken in the
    // meantime, and that ends the load with a file error.
    const QString folderName = SafeFileName::freeIn(work, QStringLiteral("Body"));
    if (!workDir.mkdir(folderName))
        return MailMessage::FileIoError;
    const QString folder = workDir.filePath(folderName);
    // Access is narrowed to the owner while the folder is still empty, before any mail content is
    // written.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);

    // The embedded files under their own names ("index.htm" is the body's).
    QHash<QString, QString> files;
    SafeFileName::Taken taken;
    // Reserves the body's name, so that an embedded file called "index.htm" is not overwritten
    // when the body is saved last. The names chosen in readParts() did not have it reserved, which
    // is why they go through a second Taken.
    taken.add(QStringLiteral("index.htm"));
    for (int i = 0; i < m_leaves.size(); ++i) {
        const Leaf &leaf = m_leaves.at(i);
        const MessageAttachment &part = m_message.m_attachments.at(i);
        // Only parts with a content id can be referred to. When two share an id, the first one is
        // saved and the later one is left out.
        if (i == m_htmlLeaf || i == m_textLeaf || leaf.contentId.isEmpty()
            || files.contains(leaf.contentId))
            continue;
        const QString name = taken.take(part.FileName);
        if (part.SaveAs(QDir(folder).filePath(name)) != 0)
            return MailMessage::FileIoError;
        // Entered only after the file was saved, so rewritten references name files that were
        // written.
        files.insert(leaf.contentId, name);
    }

    // The body goes to the composer and from there to every recipient, with every
    // picture it names: references to files outside its folder are taken out. What
    // counts is the text the bytes give when they are read again, by the editor and
    // the assembly; a declared charset can make other text of them than was
    // written, so they are read back until a reading finds nothing more to take out.
    QString body = DocumentReferences::withoutOutsideReferences(rewrittenReferences(m_html, files));
    QByteArray bytes = HtmlEncoding::encode(body);
    // Rounds 0 to 2 may each rewrite the body; if the fourth reading, round 3, still finds
    // something to take out, the load fails. The only way on to the save is the break, so the
    // bytes written are the very ones whose reading and serialized tree both came through
    // unchanged.
    for (int round = 0;; ++round) {
        const QString back = HtmlBodyImport::decode(bytes);
        QString again = DocumentReferences::withoutOutsideReferences(back);
        // The serialized form is looked at only once the plain reading is stable; otherwise the
        // shortened text goes straight into another round.
        if (again == back) {
            // The editor hands back the engine's own text of its tree, which is
            // what a saved copy holds; where that text names more than this one
            // (a picture out of a MathML comment), it is written in its place.
            const QString view = HtmlTree(back).serialized();
            again = DocumentReferences::withoutOutsideReferences(view);
            if (again == view)
                break;
        }
        // A text that keeps making new references is a hostile file.
        if (round == 3)
            return MailMessage::Exception;
        body = again;
        bytes = HtmlEncoding::encode(body);
    }
    // A buffered write on a full disk left an empty body behind a load that said it
    // had worked.
    if (!FileSave::write(QDir(folder).filePath(QStringLiteral("index.htm")), bytes,
                         FileSave::Sync::Scratch))
        return MailMessage::FileIoError;
    // Set as the last step, so a folder path in the message means that index.htm and the embedded
    // files were all written.
    m_message.m_htmlBodyFolder = folder;
    return MailMessage::Ok;
}

// The order of steps matters: the structure is checked before anything is stored in the message,
// headers and parts are read next, the HTML folder needs the parts, and the chosen format is built
// last from all of them.
int MessageReader::read(const QByteArray &data)
{
    ensureGMime();
    const QByteArray bytes = bodyFromStrayLine(data);
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    // The unique_ptr frees the options on every return path; m_options is a plain pointer to the
    // same object.
    std::unique_ptr<GMimeParserOptions, void (*)(GMimeParserOptions *)> owned(
        g_mime_parser_options_new(), g_mime_parser_options_free);
    GMimeParserOptions *options = owned.get();
    m_options = options;
    // The flag governs only how strictly encoded words are decoded (RFC 2047).
    const GMimeRfcComplianceMode mode = (m_flags & MailMessage::LenientHeaders)
        ? GMIME_RFC_COMPLIANCE_LOOSE : GMIME_RFC_COMPLIANCE_STRICT;
    g_mime_parser_options_set_rfc2047_compliance_mode(options, mode);
    // 8-bit header text without a charset: UTF-8 where it is valid, else Windows' Western.
    const char *fallback[] = {"utf-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.p, options));
    if (!message.p)
        return MailMessage::Exception;

    GMimeObject *root = g_mime_message_get_mime_part(message.p);
    // A message without a MIME part still loads, with its headers, an empty text and no
    // attachments.
    if (root) {
        const int status = collect(root, false, 0);
        if (status != MailMessage::Ok)
            return status;
    }
    readHeaders(message.p);
    readParts();

    if (m_flags & MailMessage::DecodeHtmlBody) {
        const int status = writeHtmlBody();
        if (status != MailMessage::Ok)
            return status;
    }

    switch (m_format) {
    case MailMessage::Html:
        // When HTML is asked for but the message has none, the plain text is given and
        // m_bodyIsHtml stays false, so a caller must look at that flag and not at the format it
        // asked for.
        m_message.m_bodyIsHtml = m_htmlLeaf >= 0;
        m_message.m_body = m_htmlLeaf >= 0 ? m_html : m_message.m_text;
        break;
    case MailMessage::Rtf:
        m_message.m_body = BodyFormats::rtf(m_message.m_text);
        break;
    case MailMessage::Xml:
        // xml() reads the subject, recipients, text and attachments back from the message, so they
        // must all be in place by now.
        m_message.m_body = BodyFormats::xml(m_message, m_date);
        break;
    default:
        m_message.m_body = m_message.m_text;
        break;
    }
    return MailMessage::Ok;
}

MailMessage::MailMessage() = default;

// Without this the table would keep a pointer to a destroyed message, and fromHandle() would
// return it.
MailMessage::~MailMessage()
{
    if (m_handle)
        handles().remove(m_handle);
}

// Gives up the handle and forgets the loaded content. m_tempFolder is not touched, so the setting
// serves the next load; the files of an earlier HTML body stay on disk and only their path is
// forgotten.
void MailMessage::clear()
{
    if (m_handle)
        handles().remove(m_handle);
    m_handle = 0;
    m_readFailure.clear();
    m_bodyIsHtml = false;
    m_subject.clear();
    m_body.clear();
    m_text.clear();
    m_htmlBodyFolder.clear();
    m_attachments.clear();
    m_recipients.clear();
    m_timeStamps.clear();
    m_displayHeaders.clear();
}

int MailMessage::LoadData(const QByteArray &data, int format, int flags)
{
    clear();
    int status = Exception;
    try {
        status = MessageReader(*this, format, flags).read(data);
    } catch (const std::bad_alloc &) {
        status = OutOfMemory;
    }
    // An empty failure text is what counts as success. A new failure status therefore needs its
    // text in LoadFailureText(), or a failed load would be given a handle here.
    if (!LoadFailureText(status).isEmpty()) {
        const QString folder = m_tempFolder;
        clear();
        m_tempFolder = folder;
        return status;
    }
    // Given out only after a complete load, so a handle never leads to a message that is empty or
    // half filled.
    m_handle = nextHandle();
    handles().insert(m_handle, this);
    return status;
}

int MailMessage::LoadFile(const QString &path, int format, int flags, int)
{
    clear();
    const FileRead::Result file = FileRead::read(path, MaxFileBytes);
    if (!file) {
        // Stored after clear(), which would wipe it, and kept until the next load or clear() so
        // that LoadFailureMessage() can add the path and the system's reason.
        m_readFailure = QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + file.error;
        // A file over MaxFileBytes is reported as OutOfMemory; other read failures are file
        // errors.
        return file.failure == FileRead::Failure::TooLarge ? OutOfMemory : FileIoError;
    }
    return LoadData(file.bytes, format, flags);
}

const MailMessage *MailMessage::fromHandle(quint32 handle)
{
    // Zero or an unknown number gives nullptr. The pointer is borrowed, and the number stops
    // working once its message is cleared, loaded again or destroyed.
    return handles().value(handle, nullptr);
}

QString MailMessage::LoadFailureMessage(int status) const
{
    const QString text = LoadFailureText(status);
    // The detail comes only from LoadFile(); a failure in parsing has the general text alone.
    if (text.isEmpty() || m_readFailure.isEmpty())
        return text;
    return text + QStringLiteral("\r\n\r\n") + m_readFailure;
}

QString MailMessage::LoadFailureText(int status)
{
    switch (status) {
    case OutOfMemory:
        return QStringLiteral("Error 14: Out of memory.");
    case Exception:
        return QStringLiteral("Error 206: Exception.");
    case BinhexError:
        return QStringLiteral("Error 257: There was an error decoding a BINHEX message.");
    case FileIoError:
        return QStringLiteral("Error 258: File IO error.");
    case NoBoundary:
        return QStringLiteral("Error 259: Could not find boundry mark.");
    case UnknownEncoding:
        return QStringLiteral("Error 275: Encoding method unknown.");
    case BinhexCrcError:
        return QStringLiteral("Error 1002: BINHEX CRC error.");
    // Ok ends up here, as does any number not listed, and LoadData() takes the empty text for
    // success.
    default:
        return QString();
    }
}
