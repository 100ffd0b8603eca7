#include "transfer/AddressScanner.h"

#include <array>

namespace {

enum : unsigned char { Letter = 1, DomainChar = 2, LocalChar = 4 };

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
}

void AddressScanner::feed(QByteArrayView piece, const Found &found)
{
    const char *p = piece.data();
    const char *const end = p + piece.size();
    while (p != end) {
        const char c = *p++;
        if (m_inDomain) {
            if (is(c, DomainChar)) {
                m_domain += c;
                continue;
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
}

void AddressScanner::finish(const Found &found)
{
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
