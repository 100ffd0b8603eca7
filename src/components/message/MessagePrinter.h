#pragma once

#include <QString>

class QPrinter;

// Our printer object: prints a loaded message (see MailMessage::Handle) with a
// header line on every page, after the print dialog.
class MessagePrinter
{
public:
    enum HeaderStyleBit { Centered = 1, Bold = 2, Underlined = 4 };

    // Print's failure statuses; any other value means printed.
    enum Status {
        Printed = 0,
        InvalidPrinter = 202,
        CouldNotInitialize = 203,
        CouldNotWrite = 204,
        Cancelled = 255,
    };

    // What Print shows, as bits of its second argument.
    enum Content {
        Headers = 1,
        BodyText = 2,
        AttachmentList = 4,
        Everything = 511,
    };

    QString HeaderText;
    int HeaderStyle = 0;
    // Page margins in millimetres, 1 to 99 (values outside are brought inside);
    // the bottom margin is the printer's own.
    int LeftMargin = 10;
    int TopMargin = 10;
    int RightMargin = 10;

    // A file that a PDF printer writes to; the print dialog may still change it.
    void setOutputFileName(const QString &path) { m_outputFile = path; }

    // Asks for the printer with the print dialog, then prints. The message's
    // pictures are shown where its HTML body places them.
    int Print(quint32 messageHandle, int content = Everything);

    // The text of a failure status; "" for any other status.
    static QString PrintFailureText(int status);

private:
    int printOn(QPrinter &printer, quint32 messageHandle, int content);

    QString m_outputFile;
};
