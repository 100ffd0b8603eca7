#include "components/smtp/QuotedPrintable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum Kind : unsigned char { Safe, Blank, Escaped, Cr, Lf };

// What GMime writes as it is: printable ASCII but "=", blanks held back until
// the next character shows whether they end a line.
constexpr std::array<Kind, 256> kinds = [] {
    std::array<Kind, 256> k{};
    for (int c = 0; c < 256; ++c)
        k[c] = (c >= 33 && c <= 126 && c != '=') ? Safe : Escaped;
    k[' '] = Blank;
    k['\t'] = Blank;
    k['\r'] = Cr;
    k['\n'] = Lf;
    return k;
}();

constexpr char hex[] = "0123456789ABCDEF";

inline char *escaped(char *to, unsigned char c)
{
    to[0] = '=';
    to[1] = hex[c >> 4];
    to[2] = hex[c & 0xF];
    return to + 3;
}

inline char *softBreak(char *to)
{
    to[0] = '=';
    to[1] = '\r';
    to[2] = '\n';
    return to + 3;
}

// A line holds 76 characters at most (RFC 2045): one that goes on needs room for
// its soft break's "=", one that a line break ends does not. GMime escapes a
// held-back blank or CR without this look at the room left and can write 77 or
// more; everywhere else its lines already keep to 76 and stay as they are.
constexpr int kLineEndRoom = 76;
constexpr int kGoingOnRoom = 75;

inline char *escapedFitting(char *to, unsigned char c, int &column, int room)
{
    if (column + 3 > room) {
        to = softBreak(to);
        column = 0;
    }
    column += 3;
    return escaped(to, c);
}

} // namespace

namespace {

// Each byte grows to three at most, and a soft break comes after 24 bytes at the
// least; the end adds a held-back character and a soft break.
qsizetype mostBytes(qsizetype size)
{
    return size * 3 + (size / 24 + 1) * 3 + 8;
}

// Encodes `size` bytes at `in` to `to` (room for mostBytes(size)); the end of
// what it wrote. A line break leaves the state as it was at the start (column 0,
// nothing held back), so the lines of a text encode alone to the same bytes as
// within the whole.
char *encodeInto(const unsigned char *in, qsizetype size, char *to)
{
    int column = 0;     // characters written on the line
    int held = -1;      // a blank or CR not yet written
    for (qsizetype i = 0; i < size; ++i) {
        if (held == -1 && column <= 74) {
            // The common case: plain characters and blanks that fit on the line
            // go as they are, a blank at the run's end held back as always.
            const qsizetype limit = std::min(size, i + (75 - column));
            qsizetype end = i;
            while (end < limit && kinds[in[end]] <= Blank)
                ++end;
            if (end > i) {
                qsizetype copied = end - i;
                if (kinds[in[end - 1]] == Blank) {
                    held = in[end - 1];
                    --copied;
                }
                std::memcpy(to, in + i, size_t(copied));
                to += copied;
                column += int(copied);
                i = end - 1;
                continue;
            }
        }
        const unsigned char c = in[i];
        const Kind kind = kinds[c];
        if (kind == Cr) {
            if (held != -1) {
                // What a CR LF follows ends its line; anything else goes on.
                const bool lineEnd = i + 1 < size && in[i + 1] == '\n';
                to = escapedFitting(to, static_cast<unsigned char>(held), column,
                                    lineEnd ? kLineEndRoom : kGoingOnRoom);
            }
            held = c;
            continue;
        }
        if (kind == Lf) {
            // A CR before the LF is the line end itself; a blank there is escaped.
            if (held != -1 && held != '\r')
                to = escapedFitting(to, static_cast<unsigned char>(held), column, kLineEndRoom);
            *to++ = '\r';
            *to++ = '\n';
            column = 0;
            held = -1;
            continue;
        }
        if (held != -1) {
            if (held == '\r') {
                to = escapedFitting(to, '\r', column, kGoingOnRoom);
            } else {
                *to++ = char(held);
                ++column;
            }
            held = -1;
        }
        if (kind == Escaped) {
            if (column > 72) {
                to = softBreak(to);
                column = 3;
            } else {
                column += 3;
            }
            to = escaped(to, c);
            continue;
        }
        if (column > 74) {
            to = softBreak(to);
            column = 0;
        }
        if (kind == Blank) {
            held = c;
            continue;
        }
        *to++ = char(c);
        ++column;
    }
    if (held != -1) {
        to = escapedFitting(to, static_cast<unsigned char>(held), column, kGoingOnRoom);
        to = softBreak(to);
    }
    return to;
}

void fitted(QByteArray &out, const char *end)
{
    out.resize(end - out.constData());
    // Text grows by a tenth or so, not threefold: a kept part holds no more than it needs.
    if (out.capacity() - out.size() > out.size() / 2 + 4096)
        out.squeeze();
}

} // namespace

QByteArray QuotedPrintable::encode(const QByteArray &bytes)
{
    QByteArray out(mostBytes(bytes.size()), Qt::Uninitialized);
    fitted(out, encodeInto(reinterpret_cast<const unsigned char *>(bytes.constData()),
                           bytes.size(), out.data()));
    return out;
}

void QuotedPrintable::appendEncoded(const char *bytes, qsizetype size, QByteArray &out)
{
    const qsizetype start = out.size();
    out.resize(start + mostBytes(size));
    char *const end = encodeInto(reinterpret_cast<const unsigned char *>(bytes), size,
                                 out.data() + start);
    out.resize(end - out.constData());
}

QuotedPrintable::Lines QuotedPrintable::encodeLines(const QByteArray &bytes, const Lines *previous)
{
    Lines made;
    made.input = bytes;
    made.output = QByteArray(mostBytes(bytes.size()), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    char *const start = made.output.data();
    char *to = start;
    qsizetype from = 0;
    size_t line = 0;
    while (from < size) {
        const void *lf = std::memchr(in + from, '\n', size_t(size - from));
        const qsizetype end = lf ? static_cast<const unsigned char *>(lf) - in + 1 : size;
        // The same line at the same place in the last text: its bytes as they went.
        bool reused = false;
        if (previous && line < previous->ends.size()) {
            const qsizetype lastFrom = line ? previous->ends[line - 1].first : 0;
            const qsizetype lastTo = line ? previous->ends[line - 1].second : 0;
            const auto [lastEnd, lastOut] = previous->ends[line];
            if (lastEnd - lastFrom == end - from
                && std::memcmp(previous->input.constData() + lastFrom, in + from,
                               size_t(end - from)) == 0) {
                std::memcpy(to, previous->output.constData() + lastTo, size_t(lastOut - lastTo));
                to += lastOut - lastTo;
                reused = true;
            }
        }
        if (!reused)
            to = encodeInto(in + from, end - from, to);
        made.ends.emplace_back(end, to - start);
        from = end;
        ++line;
    }
    fitted(made.output, to);
    return made;
}
