#include "recipients/CheckEmail.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"


namespace {

// The pattern's classes, ASCII alone: no letter case is folded, so neither the
// Kelvin sign nor the long s counts as "k" or "s".
bool isWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'_' || c == u'-' || c == u'.';
}

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// The pattern matches somewhere exactly when an "@" has a word character before it
// and, in the run of word characters after it, a dot with at least one character
// before it and two letters after it (the top-level part's {2,5} is not anchored,
// so two letters are enough). The runs after two "@"s never overlap: one pass.
// Read directly, it costs an import a tenth of the regular expression's time.
bool IsValidEmailQuiet(const QString &address)
{
    const QStringView text(address);
    const qsizetype size = text.size();
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        if (at == 0 || !isWordCharacter(text[at - 1].unicode()))
            continue;
        for (qsizetype i = at + 1; i < size && isWordCharacter(text[i].unicode()); ++i) {
            if (text[i] == u'.' && i >= at + 2 && i + 2 < size
                && isLetter(text[i + 1].unicode()) && isLetter(text[i + 2].unicode()))
                return true;
        }
    }
    return false;
}

bool IsValidEmail(const QString &address)
{
    if (IsValidEmailQuiet(address))
        return true;
    Platform::prompts().messageBox(QStringLiteral("Invalid email address."),
                                   MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}
