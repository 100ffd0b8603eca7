/*
 * Collects facts about the machine as caption and value pairs, from Qt and from two /proc files,
 * and can start a desktop tool that shows more. procValue() does the file lookup for memory() and
 * processor(), and each of them supplies a fallback when it returns nothing.
 */
#include "shell/SystemFacts.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace {

// The value of the first line of a /proc file that starts with `key`.
QString procValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // A /proc file has no size: it is read whole rather than tested for its end.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // The first match wins: /proc/cpuinfo repeats its lines for each processor, so the first
        // processor's model stands for them all.
        if (line.startsWith(key)) {
            const qsizetype colon = line.indexOf(u':');
            // A matching line without a colon gives the same empty result as a missing key or an
            // unreadable file.
            return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        }
    }
    return QString();
}

QString memory()
{
    // "16314208 kB"
    const QString total = procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
    // Takes the digits before the space. An empty or non-numeric value converts to 0 and so ends
    // as "Unknown".
    const qint64 kb = total.section(u' ', 0, 0).toLongLong();
    if (kb <= 0)
        return QStringLiteral("Unknown");
    // Integer division drops the fraction: 16314208 kB gives 15931 MB.
    return QStringLiteral("%1 MB").arg(kb / 1024);
}

QString processor()
{
    QString model = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    model.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // Without a model name the architecture stands in for it and appears twice, as in "arm64
    // (arm64, 4 threads)".
    if (model.isEmpty())
        model = QSysInfo::currentCpuArchitecture();
    return QStringLiteral("%1 (%2, %3 threads)")
        .arg(model, QSysInfo::currentCpuArchitecture())
        .arg(QThread::idealThreadCount());
}

QString display()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to measure, so the platform plugin's name is given alone.
    if (!screen)
        return QGuiApplication::platformName();
    return QStringLiteral("%1 x %2 pixels, %3 bits, %4 dpi (%5)")
        .arg(screen->size().width())
        .arg(screen->size().height())
        .arg(screen->depth())
        .arg(qRound(screen->logicalDotsPerInch()))
        .arg(QGuiApplication::platformName());
}

} // namespace

QStringList SystemFacts::informationPrograms()
{
    // The order is the order of preference, since startInformationProgram() takes the first one
    // installed.
    return {QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("xfce4-about"), QStringLiteral("mate-system-monitor"),
            QStringLiteral("gnome-system-monitor"), QStringLiteral("lshw-gtk")};
}

bool SystemFacts::startInformationProgram()
{
    for (const QString &name : informationPrograms()) {
        const QString program = QStandardPaths::findExecutable(name);
        // The first program found settles the result: if it does not start, the later names are
        // not tried and false is returned.
        if (!program.isEmpty())
            return QProcess::startDetached(program, {});
    }
    return false;
}

QList<QPair<QString, QString>> SystemFacts::facts()
{
    return {
        {QStringLiteral("System"), QSysInfo::prettyProductName()},
        {QStringLiteral("Kernel"),
         QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()},
        {QStringLiteral("Computer name"), QSysInfo::machineHostName()},
        {QStringLiteral("Processor"), processor()},
        {QStringLiteral("Memory"), memory()},
        {QStringLiteral("Display"), display()},
        {QStringLiteral("Qt version"), QString::fromLatin1(qVersion())},
    };
}
