#include "recipients/EmailAddress.h"

#include "recipients/CheckEmail.h"

namespace {

// A character of a local part written without quotation marks (RFC 5322's atext), or a
// letter, digit or mark beyond ASCII (RFC 6531).
bool localCharacter(QChar c)
{
    if (c.unicode() >= 0x80)
        return c.isLetterOrNumber() || c.isMark();
    const char a = char(c.unicode());
    return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')
           || QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(a);
}

bool domainCharacter(QChar c)
{
    if (c.unicode() >= 0x80)
        return c.isLetterOrNumber() || c.isMark();
    const char a = char(c.unicode());
    return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')
           || a == '-' || a == '_';
}

// Dot-separated runs of `allowed` characters: no dot at either end, none doubled.
template <typename Allowed>
bool dotRuns(QStringView text, Allowed allowed)
{
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.')
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'.') {
            if (text[i - 1] == u'.')
                return false;
        } else if (!allowed(text[i])) {
            return false;
        }
    }
    return true;
}

// One address and nothing around it: a local part, "@", a domain that ends in a letter
// or digit; and it passes the e-mail check by itself.
bool isWholeAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    const QStringView domain = text.sliced(at + 1);
    return dotRuns(text.first(at), localCharacter) && dotRuns(domain, domainCharacter)
           && domain.back().isLetterOrNumber() && IsValidEmailQuiet(text.toString());
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// The text inside one pair of the marks, or nothing.
QStringView enclosed(QStringView text, QChar open, QChar close)
{
    if (text.size() < 2 || text.front() != open || text.back() != close)
        return {};
    return text.sliced(1, text.size() - 2);
}

} // namespace

QString EmailFieldAddress(const QString &field)
{
    const QStringView value = trimBlanks(field);
    if (!IsValidEmailQuiet(value.toString()))
        return QString();
    if (isWholeAddress(value))
        return value.toString();
    // In quotation marks, as a field of a file may be.
    for (const QChar mark : {u'"', u'\''}) {
        const QStringView inner = enclosed(value, mark, mark);
        if (!inner.contains(mark) && isWholeAddress(inner))
            return inner.toString();
    }
    // "Name <j@x.com>" or "<j@x.com>".
    if (value.endsWith(u'>') && value.count(u'<') == 1 && value.count(u'>') == 1) {
        const QStringView inner = trimBlanks(value.sliced(value.indexOf(u'<') + 1).chopped(1));
        if (isWholeAddress(inner))
            return inner.toString();
        return QString();
    }
    // Beside a name across a blank: "j@x.com John Smith", "j@x.com (John)", or after a name
    // in quotation marks, "\"Smith, John\" j@x.com". A local part may hold a blank (in
    // quotation marks), so the word before a blank is no name: "mary jones@x.com" is not
    // jones@x.com, and neither is any other piece cut out of the text.
    if (const qsizetype blank = value.indexOf(u' '); blank > 0) {
        const QStringView first = value.first(blank);
        if (isWholeAddress(first) && !value.sliced(blank).contains(u'@'))
            return first.toString();
    }
    if (const qsizetype blank = value.lastIndexOf(u' '); blank > 0) {
        const QStringView name = trimBlanks(value.first(blank));
        const QStringView last = value.sliced(blank + 1);
        const QStringView quoted = enclosed(name, u'"', u'"');
        if (!quoted.isNull() && !quoted.contains(u'"') && !quoted.contains(u'@')
            && isWholeAddress(last))
            return last.toString();
    }
    return QString();
}
