#include "sending/HistoryManager.h"

#include "platform/DesktopOpener.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/RunHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

HistoryManager::HistoryManager(const QString &folder)
    : m_folder(Folders::withSlash(folder.isEmpty() ? RunHistory::folder() : folder))
{
}

void HistoryManager::load()
{
    m_files.clear();
    m_incomplete.clear();
    const QDir dir(m_folder);
    struct Report
    {
        QString name;
        QDateTime run;
        QDateTime modified;
    };
    QList<Report> reports;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files))
        reports.append({info.fileName(), runTime(info.fileName()), info.lastModified()});
    // Newest run first: the names begin with month, day and year, so their own
    // order would put a January above the December before it. Runs of the same
    // second by when their reports were last written; names that are not a run's
    // last, by name.
    std::stable_sort(reports.begin(), reports.end(), [](const Report &a, const Report &b) {
        if (a.run.isValid() != b.run.isValid())
            return a.run.isValid();
        if (!a.run.isValid())
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        if (a.run != b.run)
            return a.run > b.run;
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.name > b.name;
    });
    for (const Report &report : reports) {
        const QString path = dir.filePath(report.name);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner
                                        | QFileDevice::WriteOwner);
        m_files.append(report.name);
        m_incomplete.append(report.run.isValid() && !RunHistory::ReportIsWhole(path));
    }
}

QDateTime HistoryManager::runTime(const QString &fileName)
{
    const QStringList pieces = fileName.split(QLatin1Char('_'));
    if (pieces.size() < 3)
        return {};
    // Read as the clock showed it: an hour that a change to summer time skipped is
    // still a time to order by.
    const QDate date = QDate::fromString(pieces[0], QStringLiteral("MM-dd-yyyy"));
    const QTime time = QTime::fromString(pieces[1], QStringLiteral("HH-mm-ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString HistoryManager::rowText(const QString &fileName, bool incomplete)
{
    const QStringList pieces = fileName.left(fileName.size() - 4).split(QLatin1Char('_'));
    if (pieces.size() < 3)
        return QString();
    return QStringLiteral("Date = ") + pieces[0] + QStringLiteral("  -  Time = ") + pieces[1]
        + QStringLiteral(" - Subject = ") + pieces[2]
        + (incomplete ? QLatin1String(IncompleteMark) : QLatin1String());
}

void HistoryManager::open(int row, const QString &extension, const char *missing) const
{
    if (m_files.isEmpty())
        return;
    QString path;
    if (row >= 1 && row <= m_files.size()) {
        const QString name = m_files[row - 1];
        path = m_folder + name.left(name.size() - 4) + extension;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Platform::prompts().messageBox(QLatin1String(missing), MessageIcon::Exclamation);
        return;
    }
    OpenWithDefaultProgram(path);
}

void HistoryManager::openLog(int row) const
{
    open(row, QStringLiteral(".txt"), LogMissing);
}

void HistoryManager::openMessage(int row) const
{
    open(row, QStringLiteral(".eml"), MessageMissing);
}

bool HistoryManager::clearHistory() const
{
    if (m_files.isEmpty())
        return false;
    if (Platform::prompts().messageBox(QLatin1String(ClearQuestion), MessageIcon::Question,
                                       MessageButtons::YesNo, QStringLiteral("Postrider"),
                                       MessageAnswer::No)
        != MessageAnswer::Yes)
        return false;
    QDir dir(m_folder);
    // Every file of the folder goes, not only the pairs; the folder stays.
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QString path = dir.filePath(name);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
    return true;
}
