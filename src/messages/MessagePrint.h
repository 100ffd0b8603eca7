#pragma once

#include "components/message/MailMessage.h"
#include "components/message/MessagePrinter.h"

#include <QString>

#include <memory>

// The print of "Print Mail Message" (ExtraForm1): a stored message on paper, with
// the page header and margins the user chose.
class MessagePrint
{
public:
    struct Choices
    {
        QString messagePath;
        int format = MailMessage::Text;
        QString headerText;
        int headerStyle = 0;   // MessagePrinter::HeaderStyleBit
        QString leftMargin;
        QString topMargin;
        QString rightMargin;
    };

    // Where a check stopped the print: the box that gets the focus.
    enum class Outcome { Printed, NoFile, LeftMargin, TopMargin, RightMargin, Failed };

    Outcome run(const Choices &choices);

    // A PDF file instead of the printer the print dialog offers first (tests).
    void setOutputFileName(const QString &path) { m_outputFile = path; }

private:
    std::unique_ptr<MailMessage> m_message;
    std::unique_ptr<MessagePrinter> m_printer;
    QString m_outputFile;
};
