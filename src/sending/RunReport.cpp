#include "sending/RunReport.h"

#include <QFile>

void RunReport::clear()
{
    m_file.close();
    m_state = State::Waiting;
    m_pending.clear();
    m_encoder = QStringEncoder(QStringEncoder::Utf8);
    m_path.clear();
    m_written = 0;
}

void RunReport::append(const QString &text)
{
    if (m_state == State::Dropping)
        return;
    m_pending.append(text);
}

bool RunReport::open(const QString &path)
{
    m_path = path;
    if (!m_file.open(path)) {
        m_state = State::Dropping;
        m_pending.clear();
        return false;
    }
    m_state = State::Open;
    m_sinceSync.start();
    handOver();
    return !m_file.failed();
}

void RunReport::handOver()
{
    if (m_state != State::Open || m_pending.isEmpty())
        return;
    // One encoder for the whole report: a surrogate pair split between two
    // additions still comes out as the one character.
    const QByteArray bytes = m_encoder.encode(m_pending);
    m_pending.clear();
    if (m_file.append(bytes))
        m_written += bytes.size();
    if (m_sinceSync.hasExpired(SyncIntervalMs)) {
        m_file.sync();
        m_sinceSync.start();
    }
}

bool RunReport::finish()
{
    if (m_state != State::Open) {
        m_pending.clear();
        return false;
    }
    handOver();
    m_file.append("\r\n");
    const bool whole = m_file.close();
    m_state = State::Dropping;
    return whole;
}

QString RunReport::readBack() const
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(m_written));
}
