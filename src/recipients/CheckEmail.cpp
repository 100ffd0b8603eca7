#include "recipients/CheckEmail.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"


const QRegularExpression &EmailExpression()
{
    // The pattern names both letter cases itself. Asking the engine to ignore case on
    // top would let Unicode folding admit the Kelvin sign and the long s as "k" and "s".
    static const QRegularExpression pattern(QString::fromLatin1(EmailPattern));
    return pattern;
}

bool IsValidEmailQuiet(const QString &address)
{
    const QRegularExpression &pattern = EmailExpression();
    return pattern.isValid() && pattern.match(address).hasMatch();
}

bool IsValidEmail(const QString &address)
{
    if (IsValidEmailQuiet(address))
        return true;
    Platform::prompts().messageBox(QStringLiteral("Invalid email address."),
                                   MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}
