/*
 * Prints a loaded message by turning its headers, body and file names into one HTML text document
 * and painting that page by page. Print sets up the printer and shows the dialog, then printOn
 * resolves the handle, sets the margins, fits the document to the paper and draws it. The order
 * matters: the margins come before the printable area is measured, and the paint device, font and
 * content come before the page count is taken. The first failure ends the job with its status.
 */
#include "components/message/MessagePrinter.h"

#include "components/message/MailMessage.h"
#include "platform/PageWidthFit.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>

namespace {

constexpr double BottomMarginMm = 10.0;

// The printed message takes its pictures from its own parts only. Whatever else its
// HTML names (a local file, a device such as /dev/zero, a FIFO, a web address, a
// style sheet) is never read: a picture gets an empty stand-in, since with no
// picture at all the layout would open the name as a file itself.
class MessageDocument : public QTextDocument
{
protected:
    // Called for names that were not registered with addResource; the base version, which would
    // read local files, is deliberately not called.
    QVariant loadResource(int type, const QUrl &) override
    {
        if (type != QTextDocument::ImageResource)
            return QVariant();
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
};

int margin(int value)
{
    return std::clamp(value, 1, 99);
}

// The message as one document: the header lines, the body, the list of files.
void fillDocument(QTextDocument &document, const MailMessage &message, int content)
{
    QString html;
    if (content & MessagePrinter::Headers) {
        html += QLatin1String("<table cellspacing=\"0\" cellpadding=\"1\">");
        // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside a subject
        // is printed as it stands.
        for (const auto &[name, value] : message.displayHeaders())
            html += QStringLiteral("<tr><td><b>%1:</b></td><td>%2</td></tr>")
                        .arg(name, value.toHtmlEscaped());
        html += QLatin1String("</table><hr>");
    }
    if (content & MessagePrinter::BodyText) {
        if (message.bodyIsHtml()) {
            // The pictures of the body come from the message's own parts.
            for (const MessageAttachment &part : message.Attachments()) {
                if (part.ContentId.isEmpty() || !part.ContentType.startsWith(QLatin1String("image/")))
                    continue;
                const QImage picture = QImage::fromData(part.content());
                if (!picture.isNull())
                    document.addResource(QTextDocument::ImageResource,
                                         QUrl(QStringLiteral("cid:") + part.ContentId), picture);
            }
            html += message.Body();
        } else {
            // Plain text is escaped so that "<" and "&" print as typed; pre-wrap keeps its line
            // breaks and blanks but still lets long lines wrap.
            html += QStringLiteral("<pre style=\"white-space: pre-wrap\">%1</pre>")
                        .arg(message.Body().toHtmlEscaped());
        }
    }
    // Body parts are left out of the list, and without file attachments neither the rule nor the
    // label is printed.
    if (content & MessagePrinter::AttachmentList) {
        QStringList names;
        for (const MessageAttachment &part : message.Attachments()) {
            if (part.Kind == MessageAttachment::FileAttachment)
                names.append(part.FileName.toHtmlEscaped());
        }
        if (!names.isEmpty())
            html += QStringLiteral("<hr><p><b>Attachments:</b> %1</p>").arg(names.join(QLatin1String("; ")));
    }
    document.setHtml(html);
}

} // namespace

int MessagePrinter::Print(quint32 messageHandle, int content)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that the dialog starts from the PDF file and the user's
    // choice there has the last word.
    if (!m_outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFile);
    }
    if (!Platform::prompts().printDialog(&printer))
        return Cancelled;
    return printOn(printer, messageHandle, content);
}

int MessagePrinter::printOn(QPrinter &printer, quint32 messageHandle, int content)
{
    const MailMessage *message = MailMessage::fromHandle(messageHandle);
    if (!message)
        return CouldNotInitialize;
    if (!printer.isValid())
        return InvalidPrinter;
    // Without full-page mode the painter's origin is the corner inside the margins, which is why
    // the area below starts at (0, 0).
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(margin(LeftMargin), margin(TopMargin), margin(RightMargin),
                                     BottomMarginMm),
                           QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&printer))
        return CouldNotInitialize;
    // In device pixels: A4 paper with 10 mm side margins leaves 190 mm, about 8976 pixels at 1200
    // dpi.
    const QRectF area(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());

    QFont headerFont(QStringLiteral("DejaVu Sans"), 10);
    headerFont.setBold(HeaderStyle & Bold);
    headerFont.setUnderline(HeaderStyle & Underlined);
    painter.setFont(headerFont);
    // Two line heights: the text is drawn in the upper one and the lower one is the gap above the
    // body.
    const double headerHeight = HeaderText.isEmpty()
        ? 0.0 : painter.fontMetrics().height() * 2.0;

    MessageDocument document;
    // Makes the layout measure fonts at the printer's resolution; at screen resolution the text
    // would come out tiny on paper.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    fillDocument(document, *message, content);
    // The body keeps at least a quarter of the height: with 1000 pixels and a header of 900 it
    // gets 250, not 100.
    const QSizeF printable(area.width(), std::max(area.height() - headerHeight, area.height() / 4));
    // Text wraps at the printable width, a word longer than a line (an address) where
    // it must; what still cannot wrap is printed smaller.
    QTextOption wrapping = document.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrapping);
    // Each call lays the document out at the tried width and returns the width it really takes,
    // which is larger when something cannot wrap.
    const PageWidthFit fit = FitToPageWidth(printable.width(), [&](qreal width) {
        document.setPageSize(QSizeF(width, printable.height()));
        return document.size().width();
    });
    const qreal scale = fit.scale;
    // Painting shrinks the page by the scale, so its height grows by the same factor: at scale 0.5
    // a printable height of 8000 holds 16000 document units.
    document.setPageSize(QSizeF(fit.width, printable.height() / scale));
    const QSizeF pageSize = document.pageSize();

    const int pages = std::max(1, document.pageCount());
    for (int page = 0; page < pages; ++page) {
        // The painter's begin has already opened the first page, so a new one is asked for only
        // from the second on.
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return CouldNotWrite;
        }
        if (!HeaderText.isEmpty()) {
            painter.setFont(headerFont);
            const int alignment = (HeaderStyle & Centered) ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(QRectF(0, 0, area.width(), headerHeight / 2.0),
                             alignment | Qt::AlignVCenter | Qt::TextSingleLine, HeaderText);
        }
        // The transforms apply to a point in reverse order. With page index 2, page height 16000,
        // scale 0.5 and header height 300, document y 40000 becomes 8000, then 4000, then 4300 on
        // paper. The restore undoes this and the clip, so the next header is drawn unscaled at the
        // top.
        painter.save();
        painter.translate(0, headerHeight);
        painter.scale(scale, scale);
        painter.translate(0, -page * pageSize.height());
        const QRectF view(0, page * pageSize.height(), pageSize.width(), pageSize.height());
        document.drawContents(&painter, view);
        painter.restore();
    }
    // Some write errors show only when the job is closed, so 204 can come after every page was
    // painted.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return CouldNotWrite;
    return Printed;
}

QString MessagePrinter::PrintFailureText(int status)
{
    // The numbers in these texts repeat the Status values by hand and must be kept in step with
    // them.
    switch (status) {
    case InvalidPrinter:
        return QStringLiteral("Error 202: Invalid printer.");
    case CouldNotInitialize:
        return QStringLiteral("Error 203: Could not initialize printer.");
    case CouldNotWrite:
        return QStringLiteral("Error 204: Could not write to printer.");
    case Cancelled:
        return QStringLiteral("Error 255: Cancelled by user.");
    default:
        return QString();
    }
}
