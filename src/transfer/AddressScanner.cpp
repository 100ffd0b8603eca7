#include "transfer/AddressScanner.h"

#include "transfer/ImportTextFile.h"

#include <QChar>

#include <array>

namespace {

enum : unsigned char { Letter = 1, DomainChar = 2, LocalChar = 4 };

// Stands for a letter, digit or mark beyond ASCII: it joins words like a letter, and
// an address that holds one is never reported. A real byte 1 is read as a blank.
constexpr char WideLetter = '\x01';

constexpr std::array<unsigned char, 256> characterClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool domain = letter || (c >= '0' && c <= '9') || c == '_' || c == '.'
                            || c == '-';
        classes[size_t(c)] = (letter ? Letter : 0) | (domain ? DomainChar | LocalChar : 0)
                             | (c == '+' ? LocalChar : 0);
    }
    classes[size_t(WideLetter)] = Letter | DomainChar | LocalChar;
    return classes;
}

constexpr std::array<unsigned char, 256> Classes = characterClasses();

bool is(char c, unsigned char kind)
{
    return Classes[static_cast<unsigned char>(c)] & kind;
}

} // namespace

void AddressScanner::reset()
{
    m_local.clear();
    m_domain.clear();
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
        const unsigned char byte = *p++;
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
                continue;
            }
            flushPending(found);
        }
        if (byte < 0x80) {
            const char c = char(byte);
            // The common case first: a character that only extends the run in hand.
            if (c != WideLetter
                && (m_inDomain ? is(c, DomainChar) : (!m_apostrophe && is(c, LocalChar)))) {
                (m_inDomain ? m_domain : m_local) += c;
                continue;
            }
            step(byte == static_cast<unsigned char>(WideLetter) ? ' ' : c, found);
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            m_pending[0] = byte;
            m_pendingSize = 1;
            m_pendingNeed = byte <= 0xDF ? 1 : byte <= 0xEF ? 2 : 3;
        } else {
            wideCharacter(Windows1252Character(byte), found);
        }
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
    step(word ? WideLetter : ' ', found);
}

void AddressScanner::step(char c, const Found &found)
{
    if (m_inDomain) {
        if (is(c, DomainChar)) {
            m_domain += c;
            return;
        }
        endDomain(found);
    }
    if (c == '@') {
        // An apostrophe right before the "@" has no letter after it, so the local
        // part would be what follows it: nothing.
        if (!m_local.empty() && !m_apostrophe) {
            m_inDomain = true;
            m_domain.clear();
        } else {
            m_local.clear();
        }
        m_apostrophe = false;
    } else if (c == '\'') {
        if (!m_apostrophe && !m_local.empty() && is(m_local.back(), Letter)) {
            m_apostrophe = true;
        } else {
            m_local.clear();
            m_apostrophe = false;
        }
    } else if (is(c, LocalChar)) {
        if (m_apostrophe) {
            m_apostrophe = false;
            if (is(c, Letter))
                m_local += '\'';
            else
                m_local.clear();
        }
        m_local += c;
    } else {
        m_local.clear();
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
    const qsizetype size = qsizetype(m_domain.size());
    qsizetype dot = size - 3;
    while (dot >= 1
           && !(m_domain[size_t(dot)] == '.' && is(m_domain[size_t(dot + 1)], Letter)
                && is(m_domain[size_t(dot + 2)], Letter)))
        --dot;
    qsizetype rest = 0;
    if (dot >= 1) {
        rest = dot + 3;
        while (rest < size && is(m_domain[size_t(rest)], Letter))
            ++rest;
        QByteArray address;
        address.reserve(qsizetype(m_local.size()) + 1 + rest);
        address += QByteArrayView(m_local.data(), qsizetype(m_local.size()));
        address += '@';
        address += QByteArrayView(m_domain.data(), rest);
        if (!address.contains(WideLetter))
            found(address);
    }
    // The search goes on after the address, or after the "@" when there was none: what
    // is left of the domain characters may be the local part of the next address.
    m_local.assign(m_domain, size_t(rest));
    m_apostrophe = false;
}

QList<QByteArray> AddressScanner::scan(QByteArrayView text)
{
    QList<QByteArray> addresses;
    const Found collect = [&](const QByteArray &address) { addresses.append(address); };
    AddressScanner scanner;
    scanner.feed(text, collect);
    scanner.finish(collect);
    return addresses;
}
