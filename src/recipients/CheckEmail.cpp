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

// The pattern matches somewhere exactly when an "@" has a word character before it
// and, in the run of word characters after it, a dot with at least one character
// before it and two letters after it (the top-level part's {2,5} is not anchored,
// so two letters are enough). The runs after two "@"s never overlap: one pass.
// Read directly, it costs an import a tenth of the regular expression's time. The
// classes are ASCII, so bytes give the answer their text gives.
template <typename Unit>
bool holdsAddress(const Unit *text, qsizetype size)
{
    for (qsizetype at = 1; at < size; ++at) {
        if (text[at] != Unit('@') || !isWordCharacter(text[at - 1]))
            continue;
        for (qsizetype i = at + 1; i < size && isWordCharacter(text[i]); ++i) {
            if (text[i] == Unit('.') && i >= at + 2 && i + 2 < size && isLetter(text[i + 1])
                && isLetter(text[i + 2]))
                return true;
        }
    }
    return false;
}

} // namespace

bool IsValidEmailQuiet(const QString &address)
{
    return holdsAddress(reinterpret_cast<const char16_t *>(address.utf16()), address.size());
}

bool IsValidEmailBytes(QByteArrayView address)
{
    return holdsAddress(reinterpret_cast<const unsigned char *>(address.data()), address.size());
}

bool IsValidEmail(const QString &address)
{
    if (IsValidEmailQuiet(address))
        return true;
    Platform::prompts().messageBox(QStringLiteral("Invalid email address."),
                                   MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}
