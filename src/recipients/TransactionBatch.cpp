/*
 * Commits a long run of statements in batches. If a transaction was already open at construction,
 * m_open stays false and both counted and finish leave it alone.
 */
#include "recipients/TransactionBatch.h"

#include "recipients/SqlCipherConnection.h"

TransactionBatch::TransactionBatch(SqlCipherConnection &connection, int statementsPerCommit)
    : m_connection(connection)
    , m_size(statementsPerCommit > 0 ? statementsPerCommit : 1)
{
    // Inside a transaction of the caller's own, the caller's commit decides.
    if (!m_connection.inTransaction())
        m_open = m_connection.beginTransaction();
}

TransactionBatch::~TransactionBatch()
{
    finish();
}

void TransactionBatch::counted()
{
    if (!m_open || ++m_pending < m_size)
        return;
    // With a size of 2000, the 2000th call commits and the next statement falls in a new
    // transaction.
    finish();
    m_open = m_connection.beginTransaction();
}

bool TransactionBatch::finish()
{
    if (!m_open)
        return true;
    // Cleared before the commit, so the destructor does not try a failed one again.
    m_open = false;
    m_pending = 0;
    return m_connection.commitTransaction();
}
