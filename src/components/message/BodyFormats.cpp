/*
 * Renders a message as RTF or as XML. The RTF side works on a bare string and escapes it unit by
 * unit; the XML side draws on a loaded MailMessage, passes its free text through a filter for
 * characters XML cannot hold, and leaves the markup escaping to QXmlStreamWriter. Both results are
 * QStrings with CRLF line ends, so turning them into bytes is left to the caller.
 */
#include "components/message/BodyFormats.h"

#include "components/message/MailMessage.h"

#include <QXmlStreamWriter>

namespace {

// XML 1.0 takes no control characters but tab, line feed and carriage return,
// and no lone surrogates.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is copied whole and the index steps over its low half, so a surrogate that
        // gets past this test is a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF))
            continue;
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            continue;
        out += c;
    }
    return out;
}

QString typeName(int type)
{
    switch (type) {
    case MessageRecipient::CarbonCopy:
        return QStringLiteral("cc");
    case MessageRecipient::BlindCarbonCopy:
        return QStringLiteral("bcc");
    default:
        return QStringLiteral("to");
    }
}

} // namespace

QString BodyFormats::rtf(const QString &text)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "\r\n\\f0\\fs20 ");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Dropping CR makes CRLF a single paragraph break; a CR without a LF leaves no trace.
        if (u == '\r')
            continue;
        if (u == '\n')
            out += QLatin1String("\\par\r\n");
        else if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\t')
            out += QLatin1String("\\tab ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            // RTF's \u takes a signed 16-bit number; "?" stands in for older readers.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    out += QLatin1String("\r\n}");
    return out;
}

QString BodyFormats::xml(const MailMessage &message, const QString &date)
{
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("message"));
    writer.writeTextElement(QStringLiteral("subject"), xmlText(message.Subject()));
    // The display headers leave out empty values, so a message without a sender gets no "from"
    // element.
    for (const auto &[name, value] : message.displayHeaders()) {
        if (name == QLatin1String("From"))
            writer.writeTextElement(QStringLiteral("from"), xmlText(value));
    }
    for (const MessageRecipient &recipient : message.Recipients()) {
        writer.writeStartElement(QStringLiteral("recipient"));
        writer.writeAttribute(QStringLiteral("type"), typeName(recipient.Type));
        writer.writeAttribute(QStringLiteral("name"), xmlText(recipient.Name));
        writer.writeAttribute(QStringLiteral("address"), xmlText(recipient.Address));
        writer.writeEndElement();
    }
    if (!date.isEmpty())
        writer.writeTextElement(QStringLiteral("date"), xmlText(date));
    // The message text has CRLF line ends; without the CRs its lines end in the same bare LF that
    // the writer puts between elements.
    QString body = message.bodyText();
    body.remove(QLatin1Char('\r'));
    writer.writeTextElement(QStringLiteral("body"), xmlText(body));
    for (const MessageAttachment &part : message.Attachments()) {
        writer.writeStartElement(QStringLiteral("part"));
        writer.writeAttribute(QStringLiteral("kind"), part.Kind == MessageAttachment::FileAttachment
                                                          ? QStringLiteral("attachment")
                                                          : QStringLiteral("body"));
        writer.writeAttribute(QStringLiteral("name"), xmlText(part.FileName));
        writer.writeAttribute(QStringLiteral("type"), xmlText(part.ContentType));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // Everything is brought to LF first, because the second replacement alone would turn an
    // existing CRLF into CR CR LF.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}
