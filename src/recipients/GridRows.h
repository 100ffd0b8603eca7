#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct GridRecipient;

// The grid's recipients kept compactly: each row's three texts (first name, last
// name, e-mail address) lie as UTF-8 in one block, one row after another, found by
// the row's place. A group of a million rows holds some 50 bytes per row here,
// where three strings per row cost over 250.
class GridRows
{
public:
    enum Field { FirstName, LastName, Email };

    size_t size() const { return m_places.size(); }
    bool empty() const { return m_places.empty(); }
    void reserve(size_t rows) { m_places.reserve(rows); }

    void append(QByteArrayView firstName, QByteArrayView lastName, QByteArrayView email);
    void append(const GridRecipient &recipient);
    // The row's texts written anew; the old ones stay unused in their block.
    void replace(size_t row, const GridRecipient &recipient);
    void erase(size_t row);
    void clear();

    QString text(size_t row, Field field) const;
    GridRecipient recipient(size_t row) const;

private:
    // Where a row's bytes start: the block in the high half, the place in it in the low.
    std::vector<std::uint64_t> m_places;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockSize = 0;
    size_t m_used = 0;   // of the last block
};
