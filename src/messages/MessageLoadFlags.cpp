/*
 * Builds the flags for loading a message; only the exact setting "1" turns on the lenient header
 * reading.
 */
#include "messages/MessageLoadFlags.h"

#include "components/message/MailMessage.h"
#include "sending/AccountSettings.h"

int MessageLoadFlags(bool workFolder)
{
    int flags = workFolder ? MailMessage::DecodeHtmlBody : 0;
    if (AccountSettings::account(QStringLiteral("Extended"), QStringLiteral("0")) == QLatin1String("1"))
        flags |= MailMessage::LenientHeaders;
    return flags;
}
