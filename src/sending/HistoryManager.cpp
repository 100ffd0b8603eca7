#include "sending/HistoryManager.h"

#include "platform/DesktopOpener.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/RunHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

HistoryManager::HistoryManager(const QString &folder)
    : m_folder(Folders::withSlash(folder.isEmpty() ? RunHistory::folder() : folder))
{
}

void HistoryManager::load()
{
    m_files.clear();
    const QDir dir(m_folder);
    // By name, letter case aside, as the user's file manager lists them: the file
    // system's own order (a hash on most) would put the runs in no order at all.
    const QStringList names = dir.entryList({QStringLiteral("*.txt")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        m_files.append(name);
        const QString path = dir.filePath(name);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner
                                        | QFileDevice::WriteOwner);
    }
}

QString HistoryManager::rowText(const QString &fileName)
{
    const QStringList pieces = fileName.left(fileName.size() - 4).split(QLatin1Char('_'));
    if (pieces.size() < 3)
        return QString();
    return QStringLiteral("Date = ") + pieces[0] + QStringLiteral("  -  Time = ") + pieces[1]
        + QStringLiteral(" - Subject = ") + pieces[2];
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
