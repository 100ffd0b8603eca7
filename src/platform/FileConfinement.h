#pragma once

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QString>

// The local files a document from outside (an imported message) may have read
// for it: those in its own folder, links followed, and those the user put in
// himself with the program's own commands. Whatever its text makes of a parser,
// the editor's engine and the message build ask here before they open a file,
// so no reading of the text can bring a file of the user's into a message.
// An unbound one (the user's own documents) allows every file.
class FileConfinement
{
public:
    FileConfinement() = default;

    static FileConfinement toFolder(const QString &folder)
    {
        FileConfinement c;
        c.m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        c.m_realFolder = QFileInfo(folder).canonicalFilePath();
        return c;
    }

    bool isBound() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }

    // A file the user chose: it may be read wherever it lies.
    void allow(const QString &path)
    {
        if (!isBound() || path.isEmpty())
            return;
        const QFileInfo info(path);
        m_chosen.insert(QDir::cleanPath(info.absoluteFilePath()));
        const QString real = info.canonicalFilePath();
        if (!real.isEmpty())
            m_chosen.insert(real);
    }

    bool allows(const QString &path) const
    {
        if (!isBound())
            return true;
        if (path.isEmpty())
            return false;
        const QFileInfo info(path);
        const QString clean = QDir::cleanPath(info.absoluteFilePath());
        // A name outside is refused before the file is looked at at all.
        if (!inside(m_folder, clean) && !m_chosen.contains(clean))
            return false;
        // A link in the folder is judged by where it leads.
        const QString real = info.canonicalFilePath();
        return !real.isEmpty()
            && ((!m_realFolder.isEmpty() && inside(m_realFolder, real)) || m_chosen.contains(real));
    }

    bool operator==(const FileConfinement &) const = default;

private:
    static bool inside(const QString &folder, const QString &path)
    {
        return path.size() > folder.size() && path.startsWith(folder)
            && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == u'/');
    }

    QString m_folder;       // cleaned absolute path; empty: unbound
    QString m_realFolder;   // links resolved
    QSet<QString> m_chosen; // as named and as resolved
};
