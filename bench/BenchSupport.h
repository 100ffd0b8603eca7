#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QString>

#include <fstream>
#include <string>
#include <vector>

// A status line of this process, in kB ("VmRSS" the resident size now, "VmHWM" its
// peak so far); -1 when the line is missing.
inline long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// A writable copy of the shipped, empty Group.mdb at the path; the path.
inline QString copyShippedDatabase(const QString &target)
{
    QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Records when any widget paints (install it on the application).
class PaintClock : public QObject
{
public:
    explicit PaintClock(QElapsedTimer &clock) : m_clock(clock) {}
    std::vector<qint64> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(m_clock.nsecsElapsed());
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer &m_clock;
};
