/*
 * Decides whether a file may be read for a document by comparing two forms of its path: the
 * cleaned absolute name and the canonical path with links resolved. allows() tests the name first,
 * then passes the canonical path to allowsOpened(), which can also be asked directly about a file
 * already open.
 */
#include "platform/FileConfinement.h"

FileConfinement FileConfinement::toFolder(const QString &folder)
{
    FileConfinement c;
    c.m_bound = true;
    c.m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The canonical path is empty when the folder does not exist; inside() then matches nothing,
    // so no file counts as lying in it.
    c.m_realFolder = QFileInfo(folder).canonicalFilePath();
    return c;
}

// Both folder paths stay empty in the copy, so a file in the old folder is refused unless it is
// listed in `ownFiles` or was chosen.
FileConfinement FileConfinement::movedTo(const QStringList &ownFiles) const
{
    FileConfinement c;
    c.m_bound = m_bound;
    c.m_chosen = m_chosen;
    for (const QString &file : ownFiles)
        addFile(c.m_own, file);
    return c;
}

void FileConfinement::allow(const QString &path)
{
    if (m_bound && !path.isEmpty())
        addFile(m_chosen, path);
}

bool FileConfinement::allows(const QString &path) const
{
    if (!m_bound)
        return true;
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    // A name outside is refused before the file is looked at at all.
    if (!isOwnName(clean) && !m_chosen.contains(clean))
        return false;
    // A link is judged by where it leads.
    return allowsOpened(info.canonicalFilePath());
}

bool FileConfinement::allowsOpened(const QString &realPath) const
{
    if (!m_bound)
        return true;
    return !realPath.isEmpty() && (isOwnReal(realPath) || m_chosen.contains(realPath));
}

bool FileConfinement::isOwn(const QString &path) const
{
    if (!m_bound || path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return isOwnName(QDir::cleanPath(info.absoluteFilePath())) && !real.isEmpty()
        && isOwnReal(real);
}

bool FileConfinement::isChosen(const QString &path) const
{
    return m_bound && !path.isEmpty() && contains(m_chosen, path);
}

// A slash must follow the folder's name: for "/a/b", "/a/b/c" is inside but "/a/bc" is not, nor is
// "/a/b" itself.
bool FileConfinement::inside(const QString &folder, const QString &path)
{
    return !folder.isEmpty() && path.size() > folder.size() && path.startsWith(folder)
        && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == u'/');
}

void FileConfinement::addFile(QSet<QString> &set, const QString &path)
{
    const QFileInfo info(path);
    set.insert(QDir::cleanPath(info.absoluteFilePath()));
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        set.insert(real);
}

// Both forms must be in the set, so a link pointed elsewhere after it was added no longer matches.
bool FileConfinement::contains(const QSet<QString> &set, const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return set.contains(QDir::cleanPath(info.absoluteFilePath())) && !real.isEmpty()
        && set.contains(real);
}

bool FileConfinement::isOwnName(const QString &clean) const
{
    return inside(m_folder, clean) || m_own.contains(clean);
}

bool FileConfinement::isOwnReal(const QString &real) const
{
    return inside(m_realFolder, real) || m_own.contains(real);
}
