#pragma once

#include "components/htmledit/EditorDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

// A quick stand-in for the message editor: a rich-text box that keeps a path and a
// dirty flag the way the real editor does. Saving to a path that cannot be written
// fails, as a full disk or a vanished folder would.
class TextEditDocument : public QTextEdit, public EditorDocument
{
public:
    explicit TextEditDocument(QWidget *parent = nullptr) : QTextEdit(parent) {}

    QString CurrentDocumentPath() const override { return m_path; }
    bool SaveDocument(const QString &path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(toHtml().toUtf8());
        m_path = path;
        document()->setModified(false);
        ++saves;
        return true;
    }
    bool LoadDocument(const QString &path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        setHtml(QString::fromUtf8(file.readAll()));
        m_confinement = {};
        m_path = path;
        document()->setModified(false);
        return true;
    }
    bool LoadImportedDocument(const QString &path) override
    {
        return LoadConfinedDocument(path, FileConfinement::toFolder(QFileInfo(path).absolutePath()));
    }
    bool LoadConfinedDocument(const QString &path, const FileConfinement &files) override
    {
        if (!LoadDocument(path))
            return false;
        m_confinement = files;
        return true;
    }
    FileConfinement confinement() const override { return m_confinement; }
    void NewDocument() override
    {
        m_confinement = {};
        clear();
        m_path.clear();
        document()->setModified(false);
    }
    bool IsDirty() const override { return document()->isModified(); }
    std::optional<QString> DocumentHTML() const override { return toHtml(); }
    void setDocumentHTML(const QString &html) override
    {
        m_confinement = {};
        setHtml(html);
    }
    void setDirty() override { document()->setModified(true); }
    std::optional<QString> outerText() const override { return toPlainText(); }
    QString title() const override { return {}; }
    QString pageColor(const QString &) const override { return {}; }
    void setPageColor(const QString &, const QString &) override {}
    void pasteHTML(const QString &html) override { insertHtml(html); }

    // Pretend the document was saved to `path` earlier and then changed.
    void markChanged(const QString &path)
    {
        m_path = path;
        setPlainText(QStringLiteral("changed text"));
        document()->setModified(true);
    }

    int saves = 0;

private:
    QString m_path;
    FileConfinement m_confinement;
};
