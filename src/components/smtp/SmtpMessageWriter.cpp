// GMime before any Qt header (see GMimeSupport.h).
#include "components/smtp/GMimeSupport.h"

#include "components/smtp/SmtpMessageWriter.h"

#include "components/htmledit/HtmlEncoding.h"
#include "components/smtp/CharsetCodec.h"
#include "components/smtp/HeaderEncoder.h"
#include "components/smtp/MergedText.h"
#include "components/smtp/QuotedPrintable.h"
#include "components/smtp/SmtpComponent.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using gmime::ensureGMime;
using gmime::Ref;

// A GMime stream that appends what it is given to a QByteArray: the message is
// written once, straight into the buffer that goes to the socket.
struct ByteArrayStream
{
    GMimeStream parent;
    QByteArray *target;
};

struct ByteArrayStreamClass
{
    GMimeStreamClass parent;
};

ssize_t byteArrayWrite(GMimeStream *stream, const char *buffer, size_t length)
{
    reinterpret_cast<ByteArrayStream *>(stream)->target->append(buffer, qsizetype(length));
    stream->position += gint64(length);
    return ssize_t(length);
}

ssize_t byteArrayRead(GMimeStream *, char *, size_t) { return -1; }
int byteArrayNothing(GMimeStream *) { return 0; }
gboolean byteArrayEos(GMimeStream *) { return TRUE; }
gint64 byteArraySeek(GMimeStream *, gint64, GMimeSeekWhence) { return -1; }
gint64 byteArrayTell(GMimeStream *stream) { return stream->position; }
gint64 byteArrayLength(GMimeStream *) { return -1; }
GMimeStream *byteArraySubstream(GMimeStream *, gint64, gint64) { return nullptr; }

void byteArrayStreamClassInit(gpointer klass, gpointer)
{
    GMimeStreamClass *stream = GMIME_STREAM_CLASS(klass);
    stream->read = byteArrayRead;
    stream->write = byteArrayWrite;
    stream->flush = byteArrayNothing;
    stream->close = byteArrayNothing;
    stream->eos = byteArrayEos;
    stream->reset = byteArrayNothing;
    stream->seek = byteArraySeek;
    stream->tell = byteArrayTell;
    stream->length = byteArrayLength;
    stream->substream = byteArraySubstream;
}

GType byteArrayStreamType()
{
    static const GType type = g_type_register_static_simple(
        GMIME_TYPE_STREAM, "PostriderByteArrayStream", sizeof(ByteArrayStreamClass),
        byteArrayStreamClassInit, sizeof(ByteArrayStream), nullptr, GTypeFlags(0));
    return type;
}

GMimeStream *byteArrayStream(QByteArray *target)
{
    auto *stream = static_cast<ByteArrayStream *>(g_object_new(byteArrayStreamType(), nullptr));
    stream->target = target;
    g_mime_stream_construct(&stream->parent, 0, -1);
    return &stream->parent;
}

QString normalisedLines(QString text)
{
    // Most bodies have no CR at all, and the search for a two-character pattern
    // over a whole body showed in a run's profile.
    if (!text.contains(u'\r'))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Hard wrap at blanks; a word longer than the line is cut. Lengths count the
// characters as the user sees them, and a cut falls only between two of them:
// a character beyond the Basic Multilingual Plane or a letter with its accents
// cut in two is lost to the reader.
QString wrapped(const QString &text, int length)
{
    if (length <= 0)
        return text;
    QStringList out;
    std::vector<qsizetype> starts;
    for (const QString &line : text.split(u'\n')) {
        // No line has more characters than UTF-16 units.
        if (line.size() <= length) {
            out.append(line);
            continue;
        }
        starts.assign(1, 0);
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, line);
        for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary())
            starts.push_back(at);
        if (starts.back() != line.size())
            starts.push_back(line.size());
        // starts[k] is where the k-th character begins, starts[n] the line's end.
        const size_t n = starts.size() - 1;
        size_t from = 0;
        while (n - from > size_t(length)) {
            // The last blank, a character of its own, that leaves at most `length`
            // characters before it and at least one.
            size_t blank = from + size_t(length);
            while (blank > from
                   && !(line.at(starts[blank]) == u' ' && starts[blank + 1] == starts[blank] + 1))
                --blank;
            if (blank == from) {
                out.append(line.mid(starts[from], starts[from + length] - starts[from]));
                from += size_t(length);
            } else {
                out.append(line.mid(starts[from], starts[blank] - starts[from]));
                from = blank + 1;
            }
        }
        out.append(line.mid(starts[from]));
    }
    return out.join(u'\n');
}

// One pass with memchr: QByteArray::replace searches for the single byte with a
// pattern matcher, which showed in a run's profile.
QByteArray toCrLf(const QByteArray &lf)
{
    const char *data = lf.constData();
    const qsizetype size = lf.size();
    qsizetype lines = 0;
    for (const char *at = data;
         (at = static_cast<const char *>(std::memchr(at, '\n', size_t(data + size - at)))); ++at)
        ++lines;
    if (lines == 0)
        return lf;
    QByteArray out(size + lines, Qt::Uninitialized);
    char *to = out.data();
    qsizetype from = 0;
    while (from < size) {
        const auto *nl = static_cast<const char *>(std::memchr(data + from, '\n', size_t(size - from)));
        const qsizetype end = nl ? nl - data : size;
        std::memcpy(to, data + from, size_t(end - from));
        to += end - from;
        if (!nl)
            break;
        *to++ = '\r';
        *to++ = '\n';
        from = end + 1;
    }
    return out;
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (uchar(c) > 0x7E)
            return false;
    }
    return true;
}

// True when the bytes can travel as lines unchanged: no NUL, no lone CR or LF,
// no line over 998 bytes.
bool isLineSafe(const QByteArray &bytes)
{
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\0')
            return false;
        if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n')
                return false;
            ++i;
            lineLength = 0;
            continue;
        }
        if (c == '\n')
            return false;
        if (++lineLength > 998)
            return false;
    }
    return true;
}

// The line ends GMime gives content it writes with CR LF: a LF gets a CR before
// it unless one stands there already; a lone CR stays. Text that needs nothing
// comes back shared, uncopied.
QByteArray wireLines(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype bare = 0;
    for (const char *at = data; (at = static_cast<const char *>(
                                     std::memchr(at, '\n', size_t(data + size - at))));
         ++at) {
        if (at == data || at[-1] != '\r')
            ++bare;
    }
    if (bare == 0)
        return bytes;
    QByteArray out(size + bare, Qt::Uninitialized);
    char *to = out.data();
    const char *from = data;
    for (const char *at = data; (at = static_cast<const char *>(
                                     std::memchr(at, '\n', size_t(data + size - at))));
         ++at) {
        if (at != data && at[-1] == '\r')
            continue;
        std::memcpy(to, from, size_t(at - from));
        to += at - from;
        *to++ = '\r';
        from = at;
    }
    std::memcpy(to, from, size_t(data + size - from));
    return out;
}

// A part's header block exactly as GMime writes it, with the blank line after
// it: a run's parts have the same headers message after message, so GMime is
// asked once per kind of part and its words are kept.
QByteArray headOf(GMimeObject *object)
{
    QByteArray written;
    {
        Ref<GMimeStream> stream(byteArrayStream(&written));
        GMimeFormatOptions *options = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
        g_mime_object_write_to_stream(object, options, stream.p);
        g_mime_format_options_free(options);
    }
    g_object_unref(object);
    const qsizetype end = written.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : written.left(end + 4);
}

void setEmptyContent(GMimePart *part, GMimeContentEncoding encoding)
{
    Ref<GMimeStream> stream(g_mime_stream_mem_new());
    Ref<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.p);
    g_mime_part_set_content_encoding(part, encoding);
}

// One MIME entity as it goes out, laid out as GMime lays out what it writes: the
// header block, then the content or each part after its delimiter line.
struct Entity
{
    QByteArray head;        // with the blank line that ends it
    QByteArray content;     // a single part's, line ends already CR LF
    QByteArray boundary;    // a multipart's
    std::vector<Entity> parts;
    // A merged part's content in pieces, stretches of `kept` (the document's own
    // encoding) and of `content` (the lines encoded anew), written straight into
    // the message rather than joined first: a large body costs a copy less.
    struct Piece
    {
        bool fromKept;
        qsizetype from;
        qsizetype size;
    };
    QByteArray kept;
    std::vector<Piece> pieces;

    // Every header block there: GMime wrote one for each part.
    bool complete() const
    {
        return !head.isEmpty()
            && std::all_of(parts.begin(), parts.end(), [](const Entity &p) { return p.complete(); });
    }

    qsizetype size() const
    {
        qsizetype total = head.size() + content.size();
        for (const Piece &p : pieces)
            total += p.size;
        for (const Entity &p : parts)
            total += boundary.size() + 6 + p.size();
        if (!boundary.isEmpty())
            total += boundary.size() + 6;
        return total;
    }

    void writeTo(QByteArray &out) const
    {
        out.append(head);
        if (!pieces.empty()) {
            for (const Piece &p : pieces)
                out.append((p.fromKept ? kept : content).constData() + p.from, p.size);
            return;
        }
        if (boundary.isEmpty()) {
            out.append(content);
            return;
        }
        for (const Entity &p : parts) {
            out.append("--").append(boundary).append("\r\n");
            p.writeTo(out);
            out.append("\r\n");
        }
        out.append("--").append(boundary).append("--\r\n");
    }
};

GMimeContentEncoding textEncoding(int setting, const QByteArray &crlfBytes, bool eightBitAllowed)
{
    switch (setting) {
    case 0:
        // Unencoded text that could not travel as lines goes quoted-printable, and
        // so does 8-bit text to a server that has not said it takes it (RFC 6152).
        if (!isLineSafe(crlfBytes))
            return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
        if (isAscii(crlfBytes))
            return GMIME_CONTENT_ENCODING_7BIT;
        return eightBitAllowed ? GMIME_CONTENT_ENCODING_8BIT
                               : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    case 2:
        return GMIME_CONTENT_ENCODING_BASE64;
    default:
        return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    }
}

// Where the document's body starts ("<body" as a whole tag name, any letter
// case); the text's end when it has none.
qsizetype bodyStart(QStringView html)
{
    for (qsizetype at = html.indexOf(u"<body", 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(u"<body", at + 1, Qt::CaseInsensitive)) {
        const qsizetype next = at + 5;
        if (next >= html.size())
            return at;
        const QChar c = html.at(next);
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u':')
            return at;
    }
    return html.size();
}

// The head of the document (up to where its body starts, or past its
// declaration where that stands further on: `headSize` characters) with the
// declaration a reader finds, by the one prescan every reader of a document
// here shares, naming what is sent; nothing where it declares no charset. A
// declaration in a comment, or a charset in a content without http-equiv, is
// the document's text and stays. Only the head is rewritten: a run rewrites
// every message's body, and a search over all of it showed in its profile.
std::optional<QString> declaredHead(const QString &html, const QString &charset,
                                    qsizetype *headSize)
{
    const HtmlEncoding::Declaration declared = HtmlEncoding::prescan(QStringView(html));
    *headSize = qMax(bodyStart(html), declared.found() ? declared.labelEnd : qsizetype(0));
    if (!declared.found())
        return std::nullopt;
    QString head = QStringView(html).first(*headSize).toString();
    head.replace(declared.labelStart, declared.labelEnd - declared.labelStart, charset);
    return head;
}

// The document with its own charset declaration naming what is sent. A head
// without a declaration gives the same text back, uncopied.
QString withDeclaredCharset(const QString &html, const QString &charset)
{
    qsizetype headSize = 0;
    std::optional<QString> declared = declaredHead(html, charset, &headSize);
    if (!declared)
        return html;
    *declared += QStringView(html).sliced(headSize);
    return *declared;
}

class Builder
{
public:
    Builder(int optionFlags, const QString &charset, const QString &boundaryPrefix, quint64 seed,
            bool eightBitAllowed)
        : m_optionFlags(optionFlags), m_charset(charset), m_prefix(boundaryPrefix), m_random(seed),
          m_eightBitAllowed(eightBitAllowed),
          m_utf8(charset.trimmed().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0),
          m_table(m_utf8 ? nullptr : CharsetCodec::singleByteTable(charset))
    {
    }

    // The text as it goes on the wire: line ends normalised, wrapped.
    static QString textLines(const QString &text, int wrap)
    {
        return wrapped(normalisedLines(text), wrap);
    }

    // From here on a part's encoded form and header block are kept in `parts`
    // from one message to the next.
    void keepEncodings(SmtpMessageWriter::EncodedParts *parts) { m_parts = parts; }

    // `unwrapped` follows the wrapped text as it is: uuencoded attachments, whose
    // lines the wrap length must not cut.
    Entity textPart(const QString &text, int encoding, int wrap, const QString &unwrapped = {})
    {
        if (const auto *kept =
                m_parts ? m_parts->findText(text, m_charset, 0, wrap, unwrapped) : nullptr)
            return part("text", "plain", kept->partCharset, kept->bytes, encoding);
        const QString lines = textLines(text, wrap) + unwrapped;
        QString cs = m_charset;
        std::optional<QByteArray> bytes = CharsetCodec::encode(lines, cs);
        if (!bytes) {
            // Text the chosen charset cannot hold goes in UTF-8 rather than lose characters.
            cs = QStringLiteral("utf-8");
            bytes = CharsetCodec::utf8(lines);
        }
        return part("text", "plain", cs,
                    kept({text, m_charset, 0, wrap, cs, toCrLf(*bytes), true, unwrapped}),
                    encoding);
    }

    Entity htmlPart(const QString &html, int encoding)
    {
        if (const auto *kept = m_parts ? m_parts->findText(html, m_charset, 1, 0, {}) : nullptr)
            return part("text", "html", kept->partCharset, kept->bytes, encoding);
        QString cs = m_charset;
        QString source = normalisedLines(html);
        // The declaration is ASCII, so the declared text encodes exactly when
        // the document does: tried first, a body is converted once, not twice.
        SmtpMessageWriter::EncodedParts::Text made{html, m_charset, 1, 0, cs, {}};
        const bool lined = m_parts && source.constData() == html.constData();
        if (std::optional<QByteArray> wire = declaredWireBytes(source, lined ? &made : nullptr)) {
            made.bytes = std::move(*wire);
            return part("text", "html", cs, kept(std::move(made)), encoding);
        }
        // In HTML a character the charset lacks can still be written as a reference.
        QString out;
        QHash<QString, bool> fits;   // one look-up per distinct character
        for (qsizetype i = 0; i < source.size(); ++i) {
            QString c = source.mid(i, source.at(i).isHighSurrogate() ? 2 : 1);
            i += c.size() - 1;
            auto known = fits.constFind(c);
            if (known == fits.constEnd())
                known = fits.insert(c, CharsetCodec::encode(c, cs).has_value());
            if (*known)
                out += c;
            else
                out += QStringLiteral("&#%1;").arg(c.toUcs4().value(0));
        }
        source = out;
        std::optional<QByteArray> bytes = CharsetCodec::encode(withDeclaredCharset(source, cs), cs);
        if (!bytes) {
            cs = QStringLiteral("utf-8");
            bytes = CharsetCodec::utf8(withDeclaredCharset(source, cs));
        }
        return part("text", "html", cs, kept({html, m_charset, 1, 0, cs, toCrLf(*bytes)}),
                    encoding);
    }

    // A merged body part: the lines no value stands in go as the text before
    // the merge was encoded, the others are encoded anew. Where that cannot give
    // the bytes the whole text would (a value in the HTML head, a line its
    // charset cannot hold), the merged text goes the whole way.
    Entity htmlPart(const MergedText &merge, int encoding)
    {
        Entity e;
        if (mergedContent(merge, 1, encoding, 0, e))
            return encodedPart("html", m_charset, std::move(e));
        return htmlPart(merge.text(), encoding);
    }

    Entity textPart(const MergedText &merge, int encoding, int wrap, const QString &unwrapped)
    {
        if (unwrapped.isEmpty()) {
            Entity e;
            if (mergedContent(merge, 0, encoding, wrap, e))
                return encodedPart("plain", m_charset, std::move(e));
        }
        return textPart(merge.text(), encoding, wrap, unwrapped);
    }

    Entity part(const char *type, const char *subtype, const QString &charset,
                const QByteArray &bytes, int encoding)
    {
        const GMimeContentEncoding chosen = textEncoding(encoding, bytes, m_eightBitAllowed);
        Entity e;
        e.head = partHead(type, subtype, charset, chosen);
        e.content = content(bytes, chosen);
        return e;
    }

    // A text part's header block, kept from one message to the next.
    QByteArray partHead(const char *type, const char *subtype, const QString &charset,
                        GMimeContentEncoding chosen)
    {
        const QByteArray cs = charset.toLatin1();
        return head("part\n" + QByteArray(type) + '/' + subtype + '\n' + cs + '\n'
                        + QByteArray::number(int(chosen)),
                    [&] {
                        GMimePart *p = g_mime_part_new_with_type(type, subtype);
                        g_mime_object_set_content_type_parameter(GMIME_OBJECT(p), "charset",
                                                                 cs.constData());
                        setEmptyContent(p, chosen);
                        return headOf(GMIME_OBJECT(p));
                    });
    }

    // An attachment (disposition "attachment") or a picture of the document
    // ("inline", with its content id).
    Entity filePart(const QString &mimeType, const QByteArray &data, GMimeContentEncoding encoding,
                    const char *disposition, const QString &fileName,
                    const QString &contentId = QString())
    {
        const QString cs = headerCharset();
        Entity e;
        e.head = head("file\n" + mimeType.toUtf8() + '\n' + QByteArray::number(int(encoding)) + '\n'
                          + disposition + '\n' + contentId.toUtf8() + '\n' + cs.toUtf8() + '\n'
                          + fileName.toUtf8(),
                      [&] {
                          const QStringList type = mimeType.split(u'/');
                          GMimePart *p = g_mime_part_new_with_type(
                              type.value(0).toLatin1().constData(),
                              type.value(1).toLatin1().constData());
                          setEmptyContent(p, encoding);
                          if (!contentId.isNull())
                              g_mime_part_set_content_id(p, contentId.toLatin1().constData());
                          g_mime_object_set_disposition(GMIME_OBJECT(p), disposition);
                          setFileName(p, fileName);
                          return headOf(GMIME_OBJECT(p));
                      });
        e.content = content(data, encoding);
        return e;
    }

    Entity multipart(const char *subtype, const char *typeParameter = nullptr)
    {
        const QString boundary = QStringLiteral("----=_%1_%2_%3")
            .arg(m_prefix)
            .arg(++m_boundaries, 3, 10, QLatin1Char('0'))
            .arg(m_random.generate64(), 16, 16, QLatin1Char('0'));
        Entity e;
        e.boundary = boundary.toLatin1();
        // The block is kept with a stand-in of the boundary's length and kind in
        // place of its sixteen random digits, which change in every message; it
        // is used only where the stand-in stands once, unfolded and unencoded.
        constexpr qsizetype Digits = 16;
        QByteArray standIn = e.boundary;
        standIn.replace(standIn.size() - Digits, Digits, QByteArray(Digits, '0'));
        const auto make = [&](const QByteArray &b) {
            // Made with its boundary in its type: GMime's own constructor draws a
            // random boundary from /dev/urandom first, only for it to be replaced.
            Ref<GMimeContentType> type(g_mime_content_type_new("multipart", subtype));
            g_mime_content_type_set_parameter(type.p, "boundary", b.constData());
            auto *m = static_cast<GMimeMultipart *>(g_object_new(GMIME_TYPE_MULTIPART, nullptr));
            g_mime_object_set_content_type(GMIME_OBJECT(m), type.p);
            if (typeParameter)
                g_mime_object_set_content_type_parameter(GMIME_OBJECT(m), "type", typeParameter);
            return headOf(GMIME_OBJECT(m));
        };
        const QByteArray kept = head("multipart\n" + QByteArray(subtype) + '\n' + standIn + '\n'
                                         + QByteArray(typeParameter ? typeParameter : ""),
                                     [&] { return make(standIn); });
        const qsizetype at = kept.indexOf(standIn);
        if (at >= 0 && kept.indexOf(standIn, at + 1) < 0) {
            e.head = kept;
            std::memcpy(e.head.data() + at + standIn.size() - Digits,
                        e.boundary.constData() + e.boundary.size() - Digits, Digits);
        } else {
            e.head = make(e.boundary);
        }
        return e;
    }

    void setFileName(GMimePart *p, const QString &fileName)
    {
        const QString name = HeaderEncoder::singleLine(fileName);
        g_mime_part_set_filename(p, name.toUtf8().constData());
        const QString cs = HeaderEncoder::charsetFor(name, headerCharset());
        GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(GMIME_OBJECT(p));
        if (disposition) {
            GMimeParam *param = g_mime_param_list_get_parameter(
                g_mime_content_disposition_get_parameters(disposition), "filename");
            if (param && CharsetCodec::isKnown(cs) && cs != QLatin1String("hz-gb-2312")
                && cs != QLatin1String("x-user-defined"))
                g_mime_param_set_charset(param, cs.toLatin1().constData());
        }
    }

    QString headerCharset() const
    {
        if (m_optionFlags & SmtpComponent::ExtendedCharsets)
            return QStringLiteral("utf-8");
        return m_charset;
    }

private:
    // A text part whose quoted-printable content `e` holds already.
    Entity encodedPart(const char *subtype, const QString &charset, Entity e)
    {
        e.head = partHead("text", subtype, charset, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
        return e;
    }

    // Lines of a body text, whole lines with their line breaks, as the part
    // carries them in quoted-printable, written after what `out` holds: `head`
    // for the HTML lines up to the body's start, where the charset declaration
    // is rewritten. False when the charset cannot hold them.
    bool appendEncodedLines(QStringView lines, int kind, int wrap, bool head,
                            QByteArray &out) const
    {
        QString source;
        QStringView text = lines;
        if (text.contains(u'\r')) {
            source = normalisedLines(text.toString());
            text = source;
        }
        if (kind == 1 && head) {
            source = withDeclaredCharset(text.toString(), m_charset);
            text = source;
        } else if (kind == 0 && wrap > 0) {
            source = wrapped(text.toString(), wrap);
            text = source;
        }
        // No CR is left, and a LF ends a line for the encoder as CR LF does.
        if (m_utf8 || m_table) {
            m_bytes.resize(roomFor(text.size()));
            if (const char *end = appendInCharset(m_bytes.data(), text)) {
                QuotedPrintable::appendEncoded(m_bytes.constData(), end - m_bytes.constData(), out);
                return true;
            }
        }
        const std::optional<QByteArray> bytes = CharsetCodec::encode(text.toString(), m_charset);
        if (!bytes)
            return false;
        QuotedPrintable::appendEncoded(bytes->constData(), bytes->size(), out);
        return true;
    }

    // The document (no CR in it) in the part's charset with CR LF line ends and
    // its declaration naming that charset: CharsetCodec::encode of
    // withDeclaredCharset with toCrLf after. In UTF-8 and the charsets of one byte
    // a character the head is rewritten apart and the body converted a line at a
    // time straight into the bytes: a large body is never copied whole first.
    // A line feed is no half of a pair, nor is the "<" where the body starts, so
    // each piece converts as it does in the whole. With `lines`, where the body's
    // lines start is noted there, and the lines the last such text kept shares
    // with this one at its start and its end are taken as they were converted:
    // a run's message differs from the last in a few lines. Nothing when the
    // charset cannot hold the document.
    std::optional<QByteArray> declaredWireBytes(
        const QString &source, SmtpMessageWriter::EncodedParts::Text *lines = nullptr) const
    {
        if (m_utf8 || m_table) {
            qsizetype headSize = 0;
            const std::optional<QString> declared = declaredHead(source, m_charset, &headSize);
            const QStringView head = declared ? QStringView(*declared)
                                              : QStringView(source).first(headSize);
            const QStringView body = QStringView(source).sliced(headSize);
            const SmtpMessageWriter::EncodedParts::Text *last =
                lines ? m_parts->linedText(1, m_charset) : nullptr;
            std::optional<QByteArray> out;
            if (last)
                out = changedLines(head, body, *last, *lines);
            if (!out)
                out = wholeLines(head, body, lines);
            if (out) {
                if (lines)
                    lines->headChars = headSize;
                return out;
            }
            if (lines) {
                lines->lineStarts.clear();
                lines->byteStarts.clear();
            }
        }
        const std::optional<QByteArray> bytes =
            CharsetCodec::encode(withDeclaredCharset(source, m_charset), m_charset);
        if (!bytes)
            return std::nullopt;
        return toCrLf(*bytes);
    }

    // Room for the bytes of `chars` characters with CR LF line ends: a line feed
    // takes two bytes, within UTF-8's room for a character, one more in a
    // charset of one byte a character.
    qsizetype wireRoomFor(qsizetype chars) const { return m_utf8 ? roomFor(chars) : 2 * chars; }

    // Head and body converted whole; the body's lines noted in `lines` if given.
    std::optional<QByteArray> wholeLines(QStringView head, QStringView body,
                                         SmtpMessageWriter::EncodedParts::Text *lines) const
    {
        QByteArray out(wireRoomFor(head.size() + body.size()), Qt::Uninitialized);
        char *end = appendWireLines(out.data(), head);
        if (!end)
            return std::nullopt;
        char *const bodyBytes = end;
        if (lines) {
            lines->headBytes = end - out.constData();
            lines->lineStarts.assign(1, 0);
            lines->byteStarts.assign(1, 0);
        }
        end = appendWireLines(end, body, lines, 0, bodyBytes);
        if (!end)
            return std::nullopt;
        if (lines)
            endLines(*lines, body.size(), end - bodyBytes);
        out.truncate(end - out.constData());
        return out;
    }

    // The body's lines that `last` shares with this one before the first and
    // after the last line that differs are taken from its bytes, the others
    // converted; the head always is. Nothing where it cannot be done so.
    std::optional<QByteArray> changedLines(QStringView head, QStringView body,
                                           const SmtpMessageWriter::EncodedParts::Text &last,
                                           SmtpMessageWriter::EncodedParts::Text &lines) const
    {
        const QStringView lastBody = QStringView(last.text).sliced(last.headChars);
        const QByteArrayView lastBytes = QByteArrayView(last.bytes).sliced(last.headBytes);
        const std::vector<qsizetype> &starts = last.lineStarts;
        const std::vector<qsizetype> &byteStarts = last.byteStarts;
        const qsizetype same = commonStart(lastBody, body);
        const qsizetype sameEnd =
            qMin(commonEnd(lastBody, body), qMin(lastBody.size(), body.size()) - same);
        // The first line to convert starts within what both share at their start
        // (a line feed before it, which both share too) ...
        size_t first = size_t(std::upper_bound(starts.begin(), starts.end(), same)
                              - starts.begin()) - 1;
        if (starts[first] > 0 && body.at(starts[first] - 1) != u'\n')
            --first;   // the end of a text that stops within a line
        // ... and the first line taken again after them starts after a line feed
        // that both share at their end, or is the end.
        size_t after = size_t(std::lower_bound(starts.begin(), starts.end(),
                                               lastBody.size() - sameEnd + 1)
                              - starts.begin());
        after = std::min(after, starts.size() - 1);
        const qsizetype grown = body.size() - lastBody.size();
        const qsizetype from = starts[first];
        const qsizetype to = starts[after] + grown;
        if (to < from)
            return std::nullopt;
        const qsizetype keptBefore = byteStarts[first];
        const qsizetype keptAfter = lastBytes.size() - byteStarts[after];
        QByteArray out(wireRoomFor(head.size() + to - from) + keptBefore + keptAfter,
                       Qt::Uninitialized);
        char *end = appendWireLines(out.data(), head);
        if (!end)
            return std::nullopt;
        char *const bodyBytes = end;
        lines.headBytes = end - out.constData();
        lines.lineStarts.assign(starts.begin(), starts.begin() + qsizetype(first) + 1);
        lines.byteStarts.assign(byteStarts.begin(), byteStarts.begin() + qsizetype(first) + 1);
        std::memcpy(end, lastBytes.data(), size_t(keptBefore));
        end += keptBefore;
        end = appendWireLines(end, body.sliced(from, to - from), &lines, from, bodyBytes);
        if (!end)
            return std::nullopt;
        // The lines after: where they start moves by what the converted ones grew.
        if (lines.lineStarts.back() == to)
            lines.lineStarts.pop_back(), lines.byteStarts.pop_back();
        const qsizetype moved = (end - bodyBytes) - byteStarts[after];
        for (size_t k = after; k < starts.size(); ++k) {
            lines.lineStarts.push_back(starts[k] + grown);
            lines.byteStarts.push_back(byteStarts[k] + moved);
        }
        std::memcpy(end, lastBytes.data() + byteStarts[after], size_t(keptAfter));
        end += keptAfter;
        out.truncate(end - out.constData());
        return out;
    }

    // The last line start and the body's end in characters and in bytes.
    static void endLines(SmtpMessageWriter::EncodedParts::Text &lines, qsizetype chars,
                         qsizetype bytes)
    {
        if (lines.lineStarts.back() == chars) {
            lines.byteStarts.back() = bytes;
            return;
        }
        lines.lineStarts.push_back(chars);
        lines.byteStarts.push_back(bytes);
    }

    // How many characters two texts share at their start, and at their end;
    // compared a block at a time, as a large body is mostly the same.
    static qsizetype commonStart(QStringView a, QStringView b)
    {
        constexpr qsizetype Block = 256;
        const qsizetype n = qMin(a.size(), b.size());
        qsizetype i = 0;
        while (i + Block <= n && std::memcmp(a.data() + i, b.data() + i, Block * sizeof(QChar)) == 0)
            i += Block;
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    static qsizetype commonEnd(QStringView a, QStringView b)
    {
        constexpr qsizetype Block = 256;
        const qsizetype n = qMin(a.size(), b.size());
        qsizetype i = 0;
        while (i + Block <= n
               && std::memcmp(a.data() + a.size() - i - Block, b.data() + b.size() - i - Block,
                              Block * sizeof(QChar)) == 0)
            i += Block;
        while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
            ++i;
        return i;
    }

    // `text` in the part's charset (UTF-8 or of one byte a character) with CR LF
    // for each LF, written at `out`; null as appendInCharset. With `lines`, each
    // line start after a line feed is noted there: in characters from `base`
    // and in bytes from `bytesBase`.
    char *appendWireLines(char *out, QStringView text,
                          SmtpMessageWriter::EncodedParts::Text *lines = nullptr,
                          qsizetype base = 0, const char *bytesBase = nullptr) const
    {
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(u'\n'); at >= 0 && out; at = text.indexOf(u'\n', from)) {
            out = appendInCharset(out, text.sliced(from, at - from));
            if (out) {
                *out++ = '\r';
                *out++ = '\n';
                if (lines) {
                    lines->lineStarts.push_back(base + at + 1);
                    lines->byteStarts.push_back(out - bytesBase);
                }
            }
            from = at + 1;
        }
        return out ? appendInCharset(out, text.sliced(from)) : nullptr;
    }

    // Room for `chars` characters in the part's charset, where it is UTF-8 or
    // of one byte a character.
    qsizetype roomFor(qsizetype chars) const
    {
        return m_utf8 ? m_utf8Encoder.requiredSpace(chars) : chars;
    }

    // `text` in the part's charset, UTF-8 or of one byte a character, written
    // at `out`; null where a character has no byte of its own there (it goes
    // the charset's whole way, which may still refuse it).
    char *appendInCharset(char *out, QStringView text) const
    {
        if (m_utf8)
            return m_utf8Encoder.appendToBuffer(out, text);
        return CharsetCodec::appendSingleBytes(*m_table, out, text);
    }

    // Charsets whose bytes for a text are the bytes of its lines one after the
    // other: no state runs from one line into the next.
    static bool encodesLineByLine(const QString &charset)
    {
        const QString cs = charset.toLower();
        return cs == QLatin1String("utf-8") || cs == QLatin1String("us-ascii")
            || cs.startsWith(QLatin1String("iso-8859-"))
            || cs.startsWith(QLatin1String("windows-125")) || cs.startsWith(QLatin1String("koi8-"));
    }

    // The text before the merge encoded whole and line by line; kept line by
    // line only where the two give the same bytes.
    void makeBase(SmtpMessageWriter::EncodedParts::MergeBase &b) const
    {
        b.made = true;
        const QString &text = b.base;
        if (text.isEmpty() || text.contains(u'\r'))
            return;
        std::optional<QByteArray> whole;
        if (b.kind == 1) {
            whole = declaredWireBytes(text);
        } else {
            whole = CharsetCodec::encode(textLines(text, b.wrap), m_charset);
            if (whole)
                whole = toCrLf(*whole);
        }
        if (!whole)
            return;
        b.encoded = QuotedPrintable::encode(*whole);
        b.lineStarts.assign(1, 0);
        for (qsizetype at = text.indexOf(u'\n'); at >= 0 && at + 1 < text.size();
             at = text.indexOf(u'\n', at + 1))
            b.lineStarts.push_back(at + 1);
        b.lineStarts.push_back(text.size());
        const qsizetype lines = qsizetype(b.lineStarts.size()) - 1;
        b.firstLine = 0;
        b.headEnd = 0;
        if (b.kind == 1) {
            // Up to the character after "<body", which decides where the head ends,
            // and past the declaration where that stands further on.
            b.headEnd = bodyStart(text) + 6;
            if (b.headEnd > text.size())
                return;
            const HtmlEncoding::Declaration declared = HtmlEncoding::prescan(QStringView(text));
            if (declared.found())
                b.headEnd = qMax(b.headEnd, declared.labelEnd + 1);
            b.firstLine = lineOf(b, b.headEnd - 1) + 1;
        }
        b.outStarts.assign(size_t(lines + 1), 0);
        QByteArray joined;
        joined.reserve(b.encoded.size() + 1024);
        for (qsizetype line = 0; line < lines;) {
            const qsizetype next = line < b.firstLine ? b.firstLine : line + 1;
            for (qsizetype k = line; k < next; ++k)
                b.outStarts[size_t(k)] = joined.size();
            if (!appendEncodedLines(
                    QStringView(text).sliced(b.lineStarts[size_t(line)],
                                             b.lineStarts[size_t(next)] - b.lineStarts[size_t(line)]),
                    b.kind, b.wrap, line < b.firstLine, joined))
                return;
            line = next;
        }
        b.outStarts[size_t(lines)] = joined.size();
        b.lineByLine = joined == b.encoded;
    }

    static qsizetype lineOf(const SmtpMessageWriter::EncodedParts::MergeBase &b, qsizetype at)
    {
        const auto after = std::upper_bound(b.lineStarts.begin(), b.lineStarts.end() - 1, at);
        return qsizetype(after - b.lineStarts.begin()) - 1;
    }

    // The merged part's content into `e`, in pieces; false where the part must
    // be made from the merged text whole.
    bool mergedContent(const MergedText &merge, int kind, int encoding, int wrap, Entity &e)
    {
        // Quoted-printable alone goes line by line: unencoded text is weighed
        // whole, and base64 runs across the lines.
        if (!m_parts || encoding == 0 || encoding == 2 || !encodesLineByLine(m_charset))
            return false;
        SmtpMessageWriter::EncodedParts::MergeBase *found =
            m_parts->findMergeBase(merge.base, m_charset, kind, wrap);
        if (!found) {
            SmtpMessageWriter::EncodedParts::MergeBase noted;
            noted.base = merge.base;
            noted.charset = m_charset;
            noted.kind = kind;
            noted.wrap = wrap;
            m_parts->keepMergeBase(std::move(noted));
            return false;
        }
        SmtpMessageWriter::EncodedParts::MergeBase &b = *found;
        if (!b.made)
            makeBase(b);
        if (!b.lineByLine)
            return false;
        e.kept = b.encoded;
        if (merge.edits.isEmpty()) {
            e.pieces.push_back({true, 0, b.encoded.size()});
            return true;
        }
        const auto sameEdit = [](const MergedText::Edit &x, const MergedText::Edit &y) {
            return x.at == y.at && x.length == y.length && x.value == y.value;
        };
        if (std::equal(merge.edits.begin(), merge.edits.end(), b.lastEdits.begin(),
                       b.lastEdits.end(), sameEdit)) {
            e.content = b.lastContent;
            for (size_t k = 0; k + 2 < b.lastPieces.size(); k += 3)
                e.pieces.push_back({b.lastPieces[k] != 0, b.lastPieces[k + 1], b.lastPieces[k + 2]});
            return true;
        }
        qsizetype grown = 0;
        for (const MergedText::Edit &edit : merge.edits)
            grown += edit.value.size() * 9;
        e.content.reserve(grown + 64 * 1024);
        e.pieces.reserve(size_t(merge.edits.size()) * 2 + 1);
        // In UTF-8 without a CR or a wrap to apply, the merged lines go to
        // bytes piece by piece, never joined as text. A piece ends where a token
        // starts or ends; with no half of a surrogate pair at those ends, each
        // character converts alone as it does in the whole.
        const auto halfAtAnEnd = [](QStringView t) {
            return !t.isEmpty() && (t.front().isSurrogate() || t.back().isSurrogate());
        };
        bool piecewise = (m_utf8 || m_table) && !(kind == 0 && wrap > 0);
        for (const MergedText::Edit &edit : merge.edits) {
            piecewise = piecewise && !edit.value.contains(u'\r') && !halfAtAnEnd(edit.value)
                && !halfAtAnEnd(QStringView(b.base).sliced(edit.at, edit.length));
        }
        QString lines;
        const QStringView base(b.base);
        // The edits come in the order of the text: the line of each is found
        // going on from the last.
        size_t cursor = 0;
        const auto lineAt = [&b, &cursor](qsizetype at) {
            while (b.lineStarts[cursor + 1] <= at)
                ++cursor;
            return qsizetype(cursor);
        };
        qsizetype copied = 0;   // of b.encoded
        for (qsizetype i = 0; i < merge.edits.size();) {
            const MergedText::Edit &first = merge.edits[i];
            // A value before the body's start could change where the head ends
            // and what its declaration says.
            if (first.at < b.headEnd)
                return false;
            // The head's lines go as one, with their declaration rewritten: a
            // value on the line that opens the body re-encodes them together.
            const bool inHead = lineAt(first.at) < b.firstLine;
            const qsizetype firstLine = inHead ? 0 : lineAt(first.at);
            qsizetype last = lineAt(first.at + first.length - 1);
            if (inHead)
                last = qMax(last, b.firstLine - 1);
            qsizetype j = i + 1;
            for (; j < merge.edits.size() && merge.edits[j].at < b.lineStarts[size_t(last + 1)]; ++j)
                last = qMax(last, lineAt(merge.edits[j].at + merge.edits[j].length - 1));
            if (b.outStarts[size_t(firstLine)] > copied)
                e.pieces.push_back({true, copied, b.outStarts[size_t(firstLine)] - copied});
            qsizetype from = b.lineStarts[size_t(firstLine)];
            const qsizetype to = b.lineStarts[size_t(last + 1)];
            qsizetype size = to - from;
            for (qsizetype k = i; k < j; ++k)
                size += merge.edits[k].value.size() - merge.edits[k].length;
            const qsizetype start = e.content.size();
            char *out = nullptr;
            if (piecewise && !inHead) {
                m_bytes.resize(roomFor(size));
                out = m_bytes.data();
                qsizetype at = from;
                for (qsizetype k = i; k < j && out; ++k) {
                    const MergedText::Edit &edit = merge.edits[k];
                    out = appendInCharset(out, base.sliced(at, edit.at - at));
                    if (out)
                        out = appendInCharset(out, edit.value);
                    at = edit.at + edit.length;
                }
                if (out)
                    out = appendInCharset(out, base.sliced(at, to - at));
            }
            if (out) {
                QuotedPrintable::appendEncoded(m_bytes.constData(), out - m_bytes.constData(),
                                               e.content);
            } else {
                lines.resize(0);
                lines.reserve(size);
                for (qsizetype k = i; k < j; ++k) {
                    const MergedText::Edit &edit = merge.edits[k];
                    lines += base.sliced(from, edit.at - from);
                    lines += edit.value;
                    from = edit.at + edit.length;
                }
                lines += base.sliced(from, to - from);
                if (!appendEncodedLines(lines, kind, wrap, inHead, e.content))
                    return false;
            }
            e.pieces.push_back({false, start, e.content.size() - start});
            copied = b.outStarts[size_t(last + 1)];
            i = j;
        }
        if (b.encoded.size() > copied)
            e.pieces.push_back({true, copied, b.encoded.size() - copied});
        b.lastEdits = merge.edits;
        b.lastContent = e.content;
        b.lastPieces.clear();
        for (const Entity::Piece &p : e.pieces)
            b.lastPieces.insert(b.lastPieces.end(), {qsizetype(p.fromKept), p.from, p.size});
        return true;
    }

    // The content as it goes out: encoded and kept, or as it is with CR LF line ends.
    QByteArray content(const QByteArray &bytes, GMimeContentEncoding encoding)
    {
        if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
            || encoding == GMIME_CONTENT_ENCODING_BASE64)
            return m_parts->encoded(bytes, encoding);
        return wireLines(bytes);
    }

    template <typename Make>
    QByteArray head(const QByteArray &key, Make make)
    {
        if (const QByteArray *kept = m_parts->findHead(key))
            return *kept;
        return m_parts->keepHead(key, make());
    }

    const QByteArray &kept(SmtpMessageWriter::EncodedParts::Text text)
    {
        if (!m_parts) {
            m_unkept = std::move(text.bytes);
            return m_unkept;
        }
        return m_parts->keepText(std::move(text)).bytes;
    }

    SmtpMessageWriter::EncodedParts *m_parts = nullptr;
    QByteArray m_unkept;
    int m_optionFlags;
    QString m_charset;
    QString m_prefix;
    int m_boundaries = 0;
    QRandomGenerator64 m_random;
    bool m_eightBitAllowed;
    bool m_utf8;
    const std::array<qint16, 0x10000> *m_table;   // a charset of one byte a character
    // What the lines of a merged part are encoded with, kept from one line to
    // the next: a large body has a few hundred of them in every message. The
    // same encoder as CharsetCodec::utf8, so the lines give the bytes the whole does.
    mutable QStringEncoder m_utf8Encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    mutable QByteArray m_bytes;
};

bool isPrintableAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'))
            return false;
    }
    return true;
}

// The type a file's name gives it (its extension, or a whole name such as
// "CMakeLists.txt", letter case counting where the types tell "*.C" from
// "*.c"), looked up once per name: a run attaches the same files to every message.
QString mimeTypeOf(const QString &fileName)
{
    thread_local QHash<QString, QString> types;
    const QString name = QFileInfo(fileName).fileName();
    auto it = types.constFind(name);
    if (it == types.constEnd()) {
        it = types.insert(
            name, QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name());
    }
    return *it;
}

QByteArray addressHeaderValue(const QString &name, const QString &address, const QString &charset)
{
    QString addr = HeaderEncoder::singleLine(address).trimmed();
    addr.remove(u'<');
    addr.remove(u'>');
    const QByteArray phrase = HeaderEncoder::phrase(name, charset);
    const QByteArray spec = addr.toUtf8();
    if (phrase.isEmpty())
        return spec.isEmpty() ? QByteArray("<>") : spec;
    return phrase + " <" + spec + '>';
}

QByteArray messageIdDomain(const SmtpComponent &c)
{
    const QString from = c.envelopeFrom();
    const qsizetype at = from.lastIndexOf(u'@');
    static const QRegularExpression domain(QStringLiteral("^[A-Za-z0-9.-]+$"));
    if (at >= 0 && domain.match(from.mid(at + 1)).hasMatch())
        return from.mid(at + 1).toLatin1();
    const QString host = c.localHostName().value_or(QString());
    if (domain.match(host).hasMatch())
        return host.toLatin1();
    return "postrider.localdomain";
}

// The local time of now as the Date header writes it. The zone is taken once a
// minute, not per message: every local-time conversion of the C library looks at
// /etc/localtime again, several times for one date.
QByteArray messageDate()
{
    struct Zone
    {
        QTimeZone zone;
        qint64 takenAt = 0;
    };
    thread_local Zone cached;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 now = utc.toMSecsSinceEpoch();
    if (!cached.zone.isValid() || now - cached.takenAt > 60000 || now < cached.takenAt) {
        cached.zone = QTimeZone::systemTimeZone();
        cached.takenAt = now;
    }
    if (!cached.zone.isValid())
        return QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    return utc.toTimeZone(cached.zone).toString(Qt::RFC2822Date).toLatin1();
}

} // namespace

QString SmtpMessageWriter::uuencode(const QByteArray &data, const QString &fileName)
{
    auto enc = [](int v) { return char(v ? (v & 0x3F) + 0x20 : '`'); };
    QByteArray lines;
    lines.reserve((data.size() + 44) / 45 * 62 + 8);
    for (qsizetype pos = 0; pos < data.size(); pos += 45) {
        const QByteArray chunk = data.mid(pos, 45);
        lines.append(enc(int(chunk.size())));
        for (qsizetype i = 0; i < chunk.size(); i += 3) {
            const uchar a = uchar(chunk.at(i));
            const uchar b = i + 1 < chunk.size() ? uchar(chunk.at(i + 1)) : 0;
            const uchar d = i + 2 < chunk.size() ? uchar(chunk.at(i + 2)) : 0;
            lines.append(enc(a >> 2));
            lines.append(enc(((a << 4) | (b >> 4)) & 0x3F));
            lines.append(enc(((b << 2) | (d >> 6)) & 0x3F));
            lines.append(enc(d & 0x3F));
        }
        lines.append('\n');
    }
    lines.append("`\nend\n");
    return QStringLiteral("begin 644 ") + HeaderEncoder::singleLine(fileName) + u'\n'
        + QString::fromLatin1(lines);
}

QByteArray SmtpMessageWriter::EncodedParts::encoded(const QByteArray &data, int encoding)
{
    // The run's attachments come from the component's file cache, so the same
    // file is the same shared buffer; the comparison of bytes is for the rest.
    for (Entry &e : m_entries) {
        if (e.encoding == encoding && e.data.size() == data.size()
            && (e.data.constData() == data.constData() || e.data == data)) {
            e.used = true;
            return e.encoded;
        }
    }
    if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) {
        // A run's merged text differs from the last message's in a few lines:
        // the others are taken as they were encoded, from the kept text nearest
        // in size (the HTML and its text alternative differ in size by far).
        const Entry *nearest = nullptr;
        for (const Entry &e : m_entries) {
            if (e.encoding == encoding && !e.lines.ends.empty()
                && (!nearest
                    || qAbs(e.data.size() - data.size()) < qAbs(nearest->data.size() - data.size())))
                nearest = &e;
        }
        QuotedPrintable::Lines made =
            QuotedPrintable::encodeLines(data, nearest ? &nearest->lines : nullptr);
        QByteArray encoded = made.output;
        m_entries.append({data, encoding, std::move(encoded), true, std::move(made)});
        return m_entries.constLast().encoded;
    }
    ensureGMime();
    QByteArray out;
    out.reserve(data.size() / 3 * 4 + data.size() / 38 + 64);
    {
        Ref<GMimeStream> target(byteArrayStream(&out));
        Ref<GMimeStream> filtered(g_mime_stream_filter_new(target.p));
        Ref<GMimeFilter> filter(
            g_mime_filter_basic_new(GMimeContentEncoding(encoding), TRUE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.p), filter.p);
        g_mime_stream_write(filtered.p, data.constData(), size_t(data.size()));
        g_mime_stream_flush(filtered.p);
    }
    out = wireLines(out);
    m_entries.append({data, encoding, out, true, {}});
    return out;
}

const QByteArray *SmtpMessageWriter::EncodedParts::findHead(const QByteArray &key)
{
    for (Head &h : m_heads) {
        if (h.key == key) {
            h.used = true;
            return &h.head;
        }
    }
    return nullptr;
}

const QByteArray &SmtpMessageWriter::EncodedParts::keepHead(const QByteArray &key, QByteArray head)
{
    m_heads.append({key, std::move(head), true});
    return m_heads.constLast().head;
}

const SmtpMessageWriter::EncodedParts::Text *
SmtpMessageWriter::EncodedParts::findText(const QString &text, const QString &charset, int kind,
                                          int wrap, const QString &unwrapped)
{
    for (Text &t : m_texts) {
        if (t.kind == kind && t.wrap == wrap && t.charset == charset && t.text == text
            && t.unwrapped == unwrapped) {
            t.used = true;
            return &t;
        }
    }
    return nullptr;
}

const SmtpMessageWriter::EncodedParts::Text *
SmtpMessageWriter::EncodedParts::linedText(int kind, const QString &charset) const
{
    for (auto t = m_texts.crbegin(); t != m_texts.crend(); ++t) {
        if (t->kind == kind && t->wrap == 0 && t->charset == charset
            && t->partCharset == charset && !t->lineStarts.empty())
            return &*t;
    }
    return nullptr;
}

const SmtpMessageWriter::EncodedParts::Text &
SmtpMessageWriter::EncodedParts::keepText(Text text)
{
    text.used = true;
    m_texts.append(std::move(text));
    return m_texts.constLast();
}

SmtpMessageWriter::EncodedParts::MergeBase *
SmtpMessageWriter::EncodedParts::findMergeBase(const QString &base, const QString &charset,
                                               int kind, int wrap)
{
    for (MergeBase &b : m_mergeBases) {
        if (b.kind == kind && b.wrap == wrap && b.charset == charset
            && b.base.size() == base.size()
            && (b.base.constData() == base.constData() || b.base == base)) {
            b.used = true;
            return &b;
        }
    }
    return nullptr;
}

SmtpMessageWriter::EncodedParts::MergeBase &
SmtpMessageWriter::EncodedParts::keepMergeBase(MergeBase base)
{
    base.used = true;
    m_mergeBases.append(std::move(base));
    return m_mergeBases.last();
}

void SmtpMessageWriter::EncodedParts::startMessage()
{
    for (Entry &e : m_entries)
        e.used = false;
    for (Text &t : m_texts)
        t.used = false;
    for (Head &h : m_heads)
        h.used = false;
    for (MergeBase &b : m_mergeBases)
        b.used = false;
}

void SmtpMessageWriter::EncodedParts::dropUnused()
{
    m_entries.removeIf([](const Entry &e) { return !e.used; });
    m_texts.removeIf([](const Text &t) { return !t.used; });
    m_heads.removeIf([](const Head &h) { return !h.used; });
    m_mergeBases.removeIf([](const MergeBase &b) { return !b.used; });
}

bool SmtpMessageWriter::isValidBoundaryPrefix(const QString &prefix)
{
    // "----=_" + prefix + "_000_" + 16 hex digits.
    constexpr qsizetype Room = 70 - 27;
    if (prefix.isEmpty() || prefix.size() > Room)
        return false;
    static const QString others = QStringLiteral("'()+_,-./:=?");
    for (const QChar c : prefix) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
              || others.contains(c)))
            return false;
    }
    return true;
}

QByteArray SmtpMessageWriter::write(const SmtpComponent &c, int *status, bool eightBitAllowed,
                                    QByteArray *reuse)
{
    ensureGMime();
    if (status)
        *status = SmtpComponent::Ok;

    QString charset = c.m_charSet.value_or(QString()).trimmed();
    if (charset.isEmpty() || !CharsetCodec::isKnown(charset))
        charset = QStringLiteral("utf-8");
    const QString prefix = isValidBoundaryPrefix(c.m_boundaryPrefix.value_or(QString()))
        ? *c.m_boundaryPrefix : QStringLiteral("NextPart");
    if (c.m_messageId.isEmpty()) {
        c.m_messageId = "<" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "."
            + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "@" + messageIdDomain(c) + ">";
        c.m_date = messageDate();
        c.m_boundarySeed = QRandomGenerator::global()->generate64();
    }
    Builder build(c.m_optionFlags.value_or(0), charset, prefix, c.m_boundarySeed, eightBitAllowed);
    const int bodyEncoding = c.m_contentEncoding.value_or(1);
    const int textEncoding = c.m_contentEncoding2.value_or(1);
    const int wrap = c.m_wrapLength.value_or(0);

    // The uuencoded blocks keep their file names as text: they go out in the
    // charset of the text they follow, and the wrap length is the text's alone.
    QString uuText;
    QList<const SmtpComponent::Attachment *> mimeAttachments;
    for (const SmtpComponent::Attachment &a : c.m_attachments) {
        if (a.plain)
            uuText += u'\n' + SmtpMessageWriter::uuencode(a.data, a.fileName);
        else
            mimeAttachments.append(&a);
    }
    c.m_encodedParts.startMessage();
    build.keepEncodings(&c.m_encodedParts);

    // A plain, non-MIME message: text alone, its attachments uuencoded in it.
    // It goes without any MIME header only when every text of it is ASCII and
    // its lines fit; other text still needs its charset and encoding named.
    bool bareText = false;
    QByteArray bareBody;
    if (c.m_plainMessage && !c.m_hasHtmlBody && mimeAttachments.isEmpty()
        && c.m_bodyFormat.value_or(0) != 1) {
        bool ascii = isPrintableAscii(c.m_subject.value_or(QString()))
            && isPrintableAscii(c.m_fromName.value_or(QString()))
            && isPrintableAscii(c.m_fromAddress.value_or(QString()));
        for (const SmtpComponent::Recipient &r : c.m_recipients)
            ascii = ascii && isPrintableAscii(r.name) && isPrintableAscii(r.address);
        for (const SmtpComponent::Header &h : c.m_headers)
            ascii = ascii && isPrintableAscii(h.value);
        const QString text = Builder::textLines(c.m_bodyText, wrap) + uuText;
        if (ascii && isPrintableAscii(text)) {
            bareBody = toCrLf(text.toLatin1());
            bareText = isLineSafe(bareBody);
        }
    }

    std::optional<Entity> body;
    if (bareText) {
        // No MIME tree at all.
    } else if (c.m_hasHtmlBody) {
        Entity html = c.m_htmlMerge ? build.htmlPart(*c.m_htmlMerge, bodyEncoding)
                                    : build.htmlPart(c.m_htmlBody, bodyEncoding);
        if (!c.m_related.isEmpty()) {
            Entity related = build.multipart("related", "text/html");
            related.parts.push_back(std::move(html));
            for (const SmtpComponent::RelatedPart &r : c.m_related)
                related.parts.push_back(build.filePart(r.mimeType, r.data,
                                                       GMIME_CONTENT_ENCODING_BASE64,
                                                       GMIME_DISPOSITION_INLINE, r.fileName,
                                                       r.contentId));
            html = std::move(related);
        }
        if (c.m_hasHtmlTextPart || !uuText.isEmpty()) {
            Entity alternative = build.multipart("alternative");
            alternative.parts.push_back(
                c.m_htmlTextMerge ? build.textPart(*c.m_htmlTextMerge, textEncoding, wrap, uuText)
                                  : build.textPart(c.m_htmlTextPart, textEncoding, wrap, uuText));
            alternative.parts.push_back(std::move(html));
            body = std::move(alternative);
        } else {
            body = std::move(html);
        }
    } else if (c.m_bodyFormat.value_or(0) == 1 && !c.m_bodyText.isEmpty()) {
        body = build.htmlPart(c.m_bodyText, bodyEncoding);
    } else {
        body = build.textPart(c.m_bodyText, bodyEncoding, wrap, uuText);
    }

    if (body && !mimeAttachments.isEmpty()) {
        Entity mixed = build.multipart("mixed");
        mixed.parts.push_back(std::move(*body));
        for (const SmtpComponent::Attachment *a : mimeAttachments) {
            GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_BASE64;
            // Quoted-printable and unencoded only where the bytes survive them
            // unchanged; anything else still travels, as base64.
            if (a->flags & SmtpComponent::AttachUnencoded) {
                if (isLineSafe(a->data) && isAscii(a->data))
                    encoding = GMIME_CONTENT_ENCODING_7BIT;
            } else if (a->flags & SmtpComponent::AttachQuotedPrintable) {
                if (isLineSafe(a->data))
                    encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
            }
            mixed.parts.push_back(build.filePart(mimeTypeOf(a->fileName), a->data, encoding,
                                                 GMIME_DISPOSITION_ATTACHMENT, a->fileName));
        }
        body = std::move(mixed);
    }

    // Top-level headers.
    const QString headerCs = build.headerCharset();
    QByteArray head;
    head += HeaderEncoder::line("Message-ID", c.m_messageId);
    head += HeaderEncoder::line("Date", c.m_date);
    head += HeaderEncoder::line("From", addressHeaderValue(c.m_fromName.value_or(QString()),
                                                           c.m_fromAddress.value_or(QString()), headerCs));
    QList<QByteArray> to, cc;
    for (const SmtpComponent::Recipient &r : c.m_recipients)
        (r.kind == SmtpComponent::Cc ? cc : to).append(addressHeaderValue(r.name, r.address, headerCs));
    if (!to.isEmpty())
        head += HeaderEncoder::line("To", to.join(", "));
    if (!cc.isEmpty())
        head += HeaderEncoder::line("Cc", cc.join(", "));
    if (c.m_subject)
        head += HeaderEncoder::line("Subject", HeaderEncoder::unstructured(*c.m_subject, headerCs));
    if (!bareText)
        head += "MIME-Version: 1.0\r\n";

    const QString priority = c.m_priority.value_or(QString());
    const char *level = priority == QLatin1String("1") ? "High"
        : priority == QLatin1String("3") ? "Normal" : priority == QLatin1String("5") ? "Low" : nullptr;
    if (level) {
        head += "X-Priority: " + priority.toLatin1() + "\r\n";
        head += HeaderEncoder::line("X-MSMail-Priority", level);
        head += HeaderEncoder::line("Importance", level);
    }
    if (!(c.m_optionFlags.value_or(0) & SmtpComponent::NoSenderReceiverHeaders)) {
        head += HeaderEncoder::line("X-Sender",
                                    HeaderEncoder::unstructured(c.envelopeFrom(), headerCs));
        for (const QString &address : c.envelopeRecipients())
            head += HeaderEncoder::line("X-Receiver", HeaderEncoder::unstructured(address, headerCs));
    }
    for (const SmtpComponent::Header &h : c.m_headers)
        head += HeaderEncoder::line(h.name.toLatin1(), HeaderEncoder::unstructured(h.value, headerCs));

    // Every message ends with a line end, which a last line of body text may lack:
    // the server gets one after it (the DATA rules), and a saved file is the same bytes.
    if (bareText) {
        head += "\r\n";
        head += bareBody;
        if (!head.endsWith("\r\n"))
            head += "\r\n";
        return head;
    }

    // Head and body are written once, into one buffer sized for the whole message
    // with room for the final dot that the session adds: a message of attachments
    // is large, and every further copy or regrowth of it costs as much as building it.
    if (!body->complete()) {
        c.m_encodedParts.dropUnused();
        if (status)
            *status = SmtpComponent::BodyOrAttachmentError;
        return {};
    }
    QByteArray own;
    if (reuse && !reuse->isDetached())
        *reuse = QByteArray();
    QByteArray &out = reuse ? *reuse : own;
    out.resize(0);
    out.reserve(head.size() + body->size() + 16);
    out.append(head);
    body->writeTo(out);
    if (!out.endsWith("\r\n"))
        out.append("\r\n");
    c.m_encodedParts.dropUnused();
    return out;
}
