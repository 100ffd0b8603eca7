/*
 * Checks the user's choices, loads the stored message and hands it to the printer object. The
 * margins arrive as text and are turned into numbers only after the check has passed. The outcome
 * of a failed check names the box at fault, so the order of the checks decides which box the user
 * is sent to.
 */
#include "messages/MessagePrint.h"

#include "messages/MessageLoadFlags.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

namespace {

// "" for a margin of 1 to 99; "05" counts as 5.
QString marginRefusal(const QString &text)
{
    // "7.5" is refused because it is not a whole number, "0" and "100" because they are out of
    // range.
    if (text.isEmpty())
        return QStringLiteral("Please enter your margin.");
    bool number = false;
    const int value = text.toInt(&number);
    if (!number || value < 1 || value > 99)
        return QStringLiteral("Please enter a valid margin.");
    return QString();
}

} // namespace

MessagePrint::Outcome MessagePrint::run(const Choices &c)
{
    UserPrompts &prompts = Platform::prompts();
    if (c.messagePath.isEmpty()) {
        prompts.messageBox(QStringLiteral("Please specify a file."), MessageIcon::Exclamation);
        return Outcome::NoFile;
    }
    // Pairs each margin with its outcome. With left "10", top "0" and right empty, the loop stops
    // at TopMargin and the right margin is not looked at.
    const std::pair<QString, Outcome> margins[] = {{c.leftMargin, Outcome::LeftMargin},
                                                   {c.topMargin, Outcome::TopMargin},
                                                   {c.rightMargin, Outcome::RightMargin}};
    for (const auto &[text, outcome] : margins) {
        const QString refused = marginRefusal(text);
        if (!refused.isEmpty()) {
            prompts.messageBox(refused, MessageIcon::Exclamation);
            return outcome;
        }
    }

    m_message = std::make_unique<MailMessage>();
    m_printer = std::make_unique<MessagePrinter>();
    // No work folder is set up for printing, so the flags leave out the decoding of the HTML body.
    const int status = m_message->LoadFile(c.messagePath, c.format, MessageLoadFlags(false));
    const QString failure = m_message->LoadFailureMessage(status);
    if (!failure.isEmpty()) {
        prompts.messageBox(failure, MessageIcon::Exclamation);
        return Outcome::Failed;
    }
    // The printer works from the message's handle, and 0 means that there is none to print.
    if (m_message->Handle() == 0) {
        prompts.messageBox(QStringLiteral("There was an error creating the message handle."),
                           MessageIcon::Exclamation);
        return Outcome::Failed;
    }

    m_printer->HeaderText = c.headerText;
    m_printer->HeaderStyle = c.headerStyle;
    // These conversions need no check of their own, since the loop above let only whole numbers
    // from 1 to 99 through.
    m_printer->LeftMargin = c.leftMargin.toInt();
    m_printer->TopMargin = c.topMargin.toInt();
    m_printer->RightMargin = c.rightMargin.toInt();
    if (!m_outputFile.isEmpty())
        m_printer->setOutputFileName(m_outputFile);
    const int printed = m_printer->Print(m_message->Handle(), MessagePrinter::Everything);
    // An empty text stands for success, as with the load above.
    const QString printFailure = MessagePrinter::PrintFailureText(printed);
    if (!printFailure.isEmpty()) {
        prompts.messageBox(printFailure, MessageIcon::Exclamation);
        return Outcome::Failed;
    }
    prompts.messageBox(QStringLiteral("Print process has been completed."),
                       MessageIcon::Information);
    return Outcome::Printed;
}
