/*
 * Compares and pattern-matches UTF-8 text without regard to case. compare walks the common ASCII
 * start byte by byte and decodes only what follows it. like stays on bytes only when pattern and
 * text are both ASCII; otherwise both become lists of folded code points, and the matchLike
 * template serves either form.
 */
#include "recipients/UnicodeNoCase.h"

#include <QList>
#include <QString>

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool isAscii(QByteArrayView text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QList<uint> folded(QByteArrayView text)
{
    // Code points rather than UTF-16 units, so that "_" takes a character beyond U+FFFF as one.
    return QString::fromUtf8(text).toCaseFolded().toUcs4();
}

// Greedy matching that backtracks to the last "%" only: linear in the usual case and
// never worse than pattern length times text length. An escaped character (`escape`
// before it; 0 for none) matches itself alone.
template<typename Char, typename Fold>
bool matchLike(const Char *p, qsizetype pn, const Char *t, qsizetype tn, Fold fold, Char escape)
{
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < tn) {
        // An escape character that ends the pattern has nothing after it to protect and is read
        // like any other pattern character.
        const bool escaped = escape != Char(0) && pi + 1 < pn && p[pi] == escape;
        if (!escaped && pi < pn && p[pi] == Char('%')) {
            starP = pi++;
            starT = ti;
        } else if (escaped && fold(p[pi + 1]) == fold(t[ti])) {
            pi += 2;
            ++ti;
        } else if (!escaped && pi < pn && (p[pi] == Char('_') || fold(p[pi]) == fold(t[ti]))) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            // Lets the last "%" take one more character and tries again: "a%b" on "axbb" first
            // matches the "b" at index 2, finds text left over, then matches at index 3.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up; only "%" can still match nothing.
    while (pi < pn && p[pi] == Char('%'))
        ++pi;
    return pi == pn;
}

} // namespace

namespace UnicodeNoCase {

int compare(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char ca = a[i];
        const char cb = b[i];
        // Everything before i was ASCII on both sides, so i is a character boundary in both and
        // the slices below cut no sequence apart.
        if ((static_cast<unsigned char>(ca) | static_cast<unsigned char>(cb)) >= 0x80)
            break;
        const char la = asciiLower(ca);
        const char lb = asciiLower(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    // One text begins the other, case aside, and the shorter orders first: "Ann" before "anna".
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // The equal ASCII prefix decides nothing; the rest is compared folded.
    const int r = QString::compare(QString::fromUtf8(a.sliced(i)), QString::fromUtf8(b.sliced(i)),
                                   Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool like(QByteArrayView pattern, QByteArrayView text, char escape)
{
    if (isAscii(pattern) && isAscii(text))
        return matchLike(pattern.data(), pattern.size(), text.data(), text.size(), asciiLower,
                         escape);
    const QList<uint> p = folded(pattern);
    const QList<uint> t = folded(text);
    return matchLike(p.constData(), p.size(), t.constData(), t.size(), [](uint c) { return c; },
                     uint(static_cast<unsigned char>(escape)));
}

} // namespace UnicodeNoCase
