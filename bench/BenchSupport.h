#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QString>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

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

// The one-minute load average of the machine: the benchmarks share it with
// builds and tests, and a figure means little without it.
inline double loadAverage()
{
    std::ifstream loadavg("/proc/loadavg");
    double one = -1;
    loadavg >> one;
    return one;
}

// Seconds of CPU this process has used so far, user and system together.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Minor page faults of this process so far: memory the system hands over afresh
// (a large block given back and taken again faults once per page).
inline long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Median and spread of a few samples (rounds run interleaved with the
// references, so that one noisy sample does not decide a ratio).
struct Samples
{
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    bool empty() const { return values.empty(); }
    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    // The spread as a share of the median: (max - min) / median.
    double spread() const
    {
        const double m = median();
        return m != 0 ? (max() - min()) / m : 0;
    }
};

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
    // Paints per widget, by its name (or its parent's, for a viewport).
    std::map<QString, int> byWidget;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            paints.push_back(m_clock.nsecsElapsed());
            QString name = watched->objectName();
            if (name.startsWith(QLatin1String("qt_")) && watched->parent())
                name = watched->parent()->objectName() + QLatin1Char('/') + name;
            ++byWidget[name.isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                      : name];
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer &m_clock;
};

// A stored message of a short text and `parts` attachments of that content type,
// each named by `name`: the message-import benchmarks' input.
inline QByteArray manyPartsMessage(int parts, const char *contentType,
                                   const std::function<QByteArray(int)> &name)
{
    QByteArray bytes = "From: ann@example.org\r\nSubject: Many parts\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"PARTS\"\r\n\r\n"
                       "--PARTS\r\nContent-Type: text/plain\r\n\r\nSee the files.\r\n";
    for (int i = 0; i < parts; ++i)
        bytes += "--PARTS\r\nContent-Type: " + QByteArray(contentType)
            + "\r\nContent-Disposition: attachment; filename=\"" + name(i) + "\"\r\n\r\npart "
            + QByteArray::number(i) + "\r\n";
    return bytes + "--PARTS--\r\n";
}
