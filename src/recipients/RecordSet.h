#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class SqlCipherHandle;
struct sqlite3_stmt;

// The result of a statement that selects rows, read once and forwards only: right
// after the statement its first row is current. A walk ends at the last row or at a
// step that fails (a damaged page, an interrupted sort); only `failed` tells the two
// apart, so every reader that must not take a cut list for the whole asks it.
class RecordSet
{
public:
    RecordSet() = default;
    // Takes the statement, values already bound, and makes its first row current.
    RecordSet(std::shared_ptr<SqlCipherHandle> handle, sqlite3_stmt *statement);
    // A result that never had a row because its statement did not run; `code` is the
    // engine's result code for it, where known.
    static RecordSet failedWith(const QString &reason, int code = 0);
    ~RecordSet();
    RecordSet(RecordSet &&other) noexcept;
    RecordSet &operator=(RecordSet &&other) noexcept;
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    // True when no row is current (`EOF`; the name is taken by the C library's macro).
    bool Eof() const { return !m_row; }
    // The column of the current row by its name, letter case ignored: a Null column,
    // an unknown name and a walk past the end give an invalid QVariant; text is a
    // QString (the empty text stays distinct from Null), integers are qint64.
    QVariant Fields(const QString &name) const;
    void MoveNext();
    void Close();

    // Whether the walk ended on a failing step rather than after its last row, and the
    // engine's reason ("database disk image is malformed"). Kept after Close.
    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    // The engine's result code of that failure (SQLITE_CORRUPT for a damaged page);
    // 0 when the walk has not failed.
    int failureCode() const { return m_failureCode; }

    // For long walks that copy text as it is stored: the position of a column by its
    // name (letter case ignored, -1 for none), and that column's text in the current row
    // as the file holds it, UTF-8, valid until the walk moves on. Null, an unknown
    // position and a walk past the end give an empty text.
    int ColumnIndex(const QString &name) const;
    QByteArrayView TextBytes(int column) const;

    // An integer column of the current row (an id), 0 when there is no row or no number.
    qint64 IdField(const QString &name = QStringLiteral("ID")) const;

private:
    void step();

    std::shared_ptr<SqlCipherHandle> m_handle;
    sqlite3_stmt *m_statement = nullptr;
    QStringList m_names;
    bool m_row = false;
    QString m_failure;
    int m_failureCode = 0;
};
