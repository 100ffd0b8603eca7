#include "recipients/EmailAddress.h"

#include "recipients/CheckEmail.h"
#include "recipients/AddressScanner.h"

namespace {

bool addressCharacter(QChar c)
{
    if (c.unicode() < 0x80) {
        const char a = char(c.unicode());
        return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')
               || a == '_' || a == '.' || a == '-' || a == '+' || a == '\'';
    }
    return c.isLetterOrNumber() || c.isMark();
}

// One address and nothing around it: one "@" with a part on each side, every other
// character a letter, digit or one of "_ . - + '", an apostrophe only between two
// letters, and a letter or digit at each end.
bool isWholeAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at == text.size() - 1 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    if (!text.front().isLetterOrNumber() || !text.back().isLetterOrNumber())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == at)
            continue;
        if (!addressCharacter(text[i]))
            return false;
        if (text[i] == u'\'' && !(text[i - 1].isLetter() && text[i + 1].isLetter()))
            return false;
    }
    return true;
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

} // namespace

QString EmailFieldAddress(const QString &field)
{
    const QString value = trimBlanks(field).toString();
    if (!IsValidEmailQuiet(value))
        return QString();
    if (isWholeAddress(value))
        return value;
    const qsizetype open = value.indexOf(u'<');
    const qsizetype close = value.lastIndexOf(u'>');
    if (open >= 0 && close > open && value.count(u'<') == 1 && value.count(u'>') == 1) {
        const QString inner = trimBlanks(QStringView(value).sliced(open + 1, close - open - 1))
                                  .toString();
        if (isWholeAddress(inner) && IsValidEmailQuiet(inner))
            return inner;
    }
    const QList<QByteArray> found = AddressScanner::scan(value.toUtf8());
    if (found.size() != 1)
        return QString();
    const QString address = QString::fromUtf8(found.first());
    return IsValidEmailQuiet(address) ? address : QString();
}
