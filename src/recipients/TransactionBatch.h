#pragma once

class SqlCipherConnection;

// Groups the statements of a long operation (an import, a bulk change) in transactions
// of a bounded size: one commit per batch rather than per row, and never one
// transaction for the whole walk, so a cancelled or failed run keeps what it had done.
class TransactionBatch
{
public:
    // Begins a transaction unless the connection is already in one.
    explicit TransactionBatch(SqlCipherConnection &connection, int statementsPerCommit = 2000);
    ~TransactionBatch();
    TransactionBatch(const TransactionBatch &) = delete;
    TransactionBatch &operator=(const TransactionBatch &) = delete;

    // Call after each statement; commits and begins anew when the batch is full.
    void counted();
    // Commits what is open; the destructor does the same.
    bool finish();

private:
    SqlCipherConnection &m_connection;
    int m_size;
    int m_pending = 0;
    bool m_open = false;
};
