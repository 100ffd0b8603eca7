#include "recipients/AddressScanner.h"

#include "recipients/Windows1252.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum : unsigned char {
    // What a character is to the rules (`WideLetter` included).
    Letter = 1,
    DomainChar = 2,
    LocalChar = 4,
    // What a byte of the text is as it stands, before any decoding: one that extends
    // the run in hand, or one that ends every word (ASCII, not part of an address).
    PlainDomain = 8,
    PlainLocal = 16,
    Separator = 32,
};

// Stands for a letter, digit or mark beyond ASCII: it joins words like a letter, and
// the character itself waits in `m_wide` until its address is reported. A real byte 1
// is read as a blank.
constexpr char WideLetter = '\x01';

constexpr std::array<unsigned char, 256> characterClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool domain = letter || (c >= '0' && c <= '9') || c == '_' || c == '.'
                            || c == '-';
        // "%" separates no addresses in any text; it is part of one ("per%cent@x.com").
        const bool local = domain || c == '+' || c == '%';
        classes[size_t(c)] = (letter ? Letter : 0) | (domain ? DomainChar | PlainDomain : 0)
                             | (local ? LocalChar | PlainLocal : 0)
                             | (c < 0x80 && !local && c != '\'' && c != '@' ? Separator : 0);
    }
    classes[size_t(WideLetter)] |= Letter | DomainChar | LocalChar;
    return classes;
}

constexpr std::array<unsigned char, 256> Classes = characterClasses();

bool is(char c, unsigned char kind)
{
    return Classes[static_cast<unsigned char>(c)] & kind;
}

bool is(unsigned char byte, unsigned char kind)
{
    return Classes[byte] & kind;
}

} // namespace

void AddressScanner::clearWord()
{
    m_word.clear();
    m_wide.clear();
}

void AddressScanner::append(char c)
{
    m_word += c;
    if (c == WideLetter)
        m_wide += m_wideCharacter;
}

void AddressScanner::reset()
{
    clearWord();
    m_at = 0;
    m_inDomain = false;
    m_apostrophe = false;
    m_pendingSize = 0;
    m_pendingNeed = 0;
}

void AddressScanner::feed(QByteArrayView piece, const Found &found)
{
    const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
    const auto *const end = p + piece.size();
    while (p != end) {
        if (m_pendingNeed > 0) {
            take(*p++, found);
            continue;
        }
        if (m_inDomain) {
            const auto *run = p;
            while (run != end && is(*run, PlainDomain))
                ++run;
            m_word.append(reinterpret_cast<const char *>(p), size_t(run - p));
            p = run;
            if (p != end)
                take(*p++, found);
            continue;
        }
        // Only an "@" starts an address, and a separator forgets every word before it:
        // of the text up to the next "@", only what follows its last separator counts.
        const void *next = std::memchr(p, '@', size_t(end - p));
        const auto *at = next ? static_cast<const unsigned char *>(next) : end;
        const auto *from = at;
        while (from != p && !is(from[-1], Separator))
            --from;
        if (from != p) {
            clearWord();
            m_apostrophe = false;
            m_pendingSize = 0;
            m_pendingNeed = 0;
            p = from;
        }
        while (p != at) {
            if (m_pendingNeed == 0 && !m_apostrophe) {
                const auto *run = p;
                while (run != at && is(*run, PlainLocal))
                    ++run;
                m_word.append(reinterpret_cast<const char *>(p), size_t(run - p));
                p = run;
                if (p == at)
                    break;
            }
            take(*p++, found);
        }
        if (p != end)
            take(*p++, found);
    }
}

void AddressScanner::take(unsigned char byte, const Found &found)
{
    if (m_pendingNeed > 0) {
        // The same rules as IsValidUtf8: no overlong forms, no surrogates, nothing
        // above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (m_pendingSize == 1) {
            const unsigned char lead = m_pending[0];
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
            else if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (byte >= low && byte <= high) {
            m_pending[m_pendingSize++] = byte;
            if (m_pendingSize == m_pendingNeed + 1) {
                char32_t code = m_pending[0] & (0x3F >> m_pendingNeed);
                for (int i = 1; i < m_pendingSize; ++i)
                    code = (code << 6) | (m_pending[i] & 0x3F);
                m_pendingSize = 0;
                m_pendingNeed = 0;
                wideCharacter(code, found);
            }
            return;
        }
        flushPending(found);
    }
    if (byte < 0x80) {
        step(byte == static_cast<unsigned char>(WideLetter) ? ' ' : char(byte), found);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        m_pending[0] = byte;
        m_pendingSize = 1;
        m_pendingNeed = byte <= 0xDF ? 1 : byte <= 0xEF ? 2 : 3;
    } else {
        wideCharacter(Windows1252Character(byte), found);
    }
}

// A sequence that did not complete: each of its bytes is a Windows-1252 character.
void AddressScanner::flushPending(const Found &found)
{
    const int size = m_pendingSize;
    m_pendingSize = 0;
    m_pendingNeed = 0;
    for (int i = 0; i < size; ++i)
        wideCharacter(Windows1252Character(m_pending[i]), found);
}

void AddressScanner::wideCharacter(char32_t character, const Found &found)
{
    const bool word = QChar::isLetterOrNumber(character) || QChar::isMark(character);
    m_wideCharacter = character;
    step(word ? WideLetter : ' ', found);
}

void AddressScanner::step(char c, const Found &found)
{
    if (m_inDomain) {
        if (is(c, DomainChar)) {
            append(c);
            return;
        }
        endDomain(found);
    }
    if (c == '@') {
        // An apostrophe right before the "@" has no letter after it, so the local
        // part would be what follows it: nothing.
        if (!m_word.empty() && !m_apostrophe) {
            m_inDomain = true;
            m_at = m_word.size();
            m_word += '@';
        } else {
            clearWord();
        }
        m_apostrophe = false;
    } else if (c == '\'') {
        if (!m_apostrophe && !m_word.empty() && is(m_word.back(), Letter)) {
            m_apostrophe = true;
        } else {
            clearWord();
            m_apostrophe = false;
        }
    } else if (is(c, LocalChar)) {
        if (m_apostrophe) {
            m_apostrophe = false;
            if (is(c, Letter))
                m_word += '\'';
            else
                clearWord();
        }
        append(c);
    } else {
        clearWord();
        m_apostrophe = false;
    }
}

void AddressScanner::finish(const Found &found)
{
    flushPending(found);
    if (m_inDomain)
        endDomain(found);
    reset();
}

void AddressScanner::endDomain(const Found &found)
{
    m_inDomain = false;
    // The domain ends at the last dot that has two letters after it and something
    // before it; the last label takes every letter that follows that dot.
    const char *const domain = m_word.data() + m_at + 1;
    const qsizetype size = qsizetype(m_word.size() - m_at - 1);
    qsizetype dot = size - 3;
    while (dot >= 1
           && !(domain[dot] == '.' && is(domain[dot + 1], Letter) && is(domain[dot + 2], Letter)))
        --dot;
    qsizetype rest = 0;
    if (dot >= 1) {
        rest = dot + 3;
        while (rest < size && is(domain[rest], Letter))
            ++rest;
        const QByteArrayView address(m_word.data(), qsizetype(m_at) + 1 + rest);
        if (!address.contains(WideLetter)) {
            found(address);
        } else {
            // Its letters beyond ASCII as they were written, in UTF-8.
            QByteArray text;
            size_t wide = 0;
            for (const char c : address) {
                if (c == WideLetter)
                    text += QString::fromUcs4(&m_wide[wide++], 1).toUtf8();
                else
                    text += c;
            }
            found(text);
        }
    }
    // The search goes on after the address, or after the "@" when there was none: what
    // is left of the domain characters may be the local part of the next address.
    const size_t gone = m_at + 1 + size_t(rest);
    m_wide.erase(0, size_t(std::count(m_word.begin(), m_word.begin() + qsizetype(gone),
                                       WideLetter)));
    m_word.erase(0, gone);
    m_apostrophe = false;
}

QList<QByteArray> AddressScanner::scan(QByteArrayView text)
{
    QList<QByteArray> addresses;
    const Found collect = [&](QByteArrayView address) {
        addresses.append(address.toByteArray());
    };
    AddressScanner scanner;
    scanner.feed(text, collect);
    scanner.finish(collect);
    return addresses;
}
