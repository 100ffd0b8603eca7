/*
 * Packs each recipient's three texts, each behind its length, into large blocks and finds a row by
 * one 64-bit place. Appending fills the last block or starts another. Replacing appends the new
 * texts and redirects the row's place, erasing drops the place, and the old bytes stay until
 * everything is cleared. Reading starts at the place and steps over the texts before the wanted
 * one.
 */
#include "recipients/GridRows.h"

#include "recipients/RecipientGridModel.h"

#include <cstring>

namespace {

// Blocks of a quarter megabyte: few enough allocations for a million rows, and
// little left unused at the end of the last one.
constexpr size_t BlockSize = 256 * 1024;

// A length as 7-bit groups, low first: one byte for any text under 128 bytes.
char *putLength(char *to, size_t length)
{
    // The high bit says that another byte follows: 300 is written as 0xAC, 0x02.
    while (length >= 0x80) {
        *to++ = char(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *to++ = char(length);
    return to;
}

const char *getLength(const char *from, size_t *length)
{
    size_t value = 0;
    int shift = 0;
    uchar byte = 0;
    do {
        byte = uchar(*from++);
        value |= size_t(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    *length = value;
    return from;
}

} // namespace

void GridRows::append(QByteArrayView firstName, QByteArrayView lastName, QByteArrayView email)
{
    const QByteArrayView texts[] = {firstName, lastName, email};
    size_t needed = 0;
    // Ten bytes hold any 64-bit length in groups of seven bits, so the row is sure to fit whole in
    // one block.
    for (const QByteArrayView &t : texts)
        needed += size_t(t.size()) + 10;
    if (m_blocks.empty() || m_used + needed > m_blockSize) {
        m_blockSize = std::max(BlockSize, needed);
        m_blocks.push_back(std::make_unique<char[]>(m_blockSize));
        m_used = 0;
    }
    char *start = m_blocks.back().get() + m_used;
    char *to = start;
    for (const QByteArrayView &t : texts) {
        to = putLength(to, size_t(t.size()));
        // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
        if (!t.isEmpty())
            std::memcpy(to, t.data(), size_t(t.size()));
        to += t.size();
    }
    // Offset 5 in block 2 gives 0x200000005.
    m_places.push_back((std::uint64_t(m_blocks.size() - 1) << 32) | m_used);
    m_used += size_t(to - start);
}

void GridRows::append(const GridRecipient &recipient)
{
    append(recipient.firstName.toUtf8(), recipient.lastName.toUtf8(), recipient.email.toUtf8());
}

void GridRows::replace(size_t row, const GridRecipient &recipient)
{
    if (row >= size())
        return;
    // The new texts become an extra last row for a moment; its place then moves to this row.
    append(recipient);
    m_places[row] = m_places.back();
    m_places.pop_back();
}

void GridRows::erase(size_t row)
{
    if (row < size())
        m_places.erase(m_places.begin() + std::ptrdiff_t(row));
}

void GridRows::clear()
{
    // Assigning empty vectors gives up their capacity too, which their own clear() would keep.
    m_places = decltype(m_places)();
    m_blocks = decltype(m_blocks)();
    m_blockSize = 0;
    m_used = 0;
}

QString GridRows::text(size_t row, Field field) const
{
    if (row >= size())
        return {};
    const std::uint64_t place = m_places[row];
    const char *from = m_blocks[size_t(place >> 32)].get() + (place & 0xFFFFFFFFu);
    size_t length = 0;
    for (int f = 0;; ++f) {
        from = getLength(from, &length);
        if (f == field)
            return QString::fromUtf8(from, qsizetype(length));
        from += length;
    }
}

GridRecipient GridRows::recipient(size_t row) const
{
    return {text(row, FirstName), text(row, LastName), text(row, Email)};
}
