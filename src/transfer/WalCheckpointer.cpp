#include "transfer/WalCheckpointer.h"

#include "recipients/SqlCipherConnection.h"

#include <chrono>

namespace {
constexpr std::chrono::milliseconds Interval(250);
} // namespace

WalCheckpointer::WalCheckpointer(const QString &fileName, const QString &password)
    : m_thread([this, fileName, password] { work(fileName, password); })
{
}

WalCheckpointer::~WalCheckpointer()
{
    stop();
    m_thread.join();
}

void WalCheckpointer::stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void WalCheckpointer::work(const QString &fileName, const QString &password)
{
    SqlCipherConnection db = SqlCipherConnection::open(fileName, password);
    bool stopping = false;
    while (db.isOpen() && !stopping) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, Interval, [this] { return m_stop; });
            stopping = m_stop;
        }
        // Passive: copies what no reader still needs and never blocks the writer.
        db.executeScript("PRAGMA wal_checkpoint(PASSIVE);");
    }
    db.close();
    m_finished = true;
}
