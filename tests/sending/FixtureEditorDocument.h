/*
 * Imitates the HTML editor with plain fields, so that tests can set the content and see afterwards
 * whether it was saved. Loading, saving and replacing the content keep `path`, `dirty` and the
 * confinement in step with `html`.
 */
#pragma once

#include "components/htmledit/EditorDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

// An editor document held in memory; saving writes its HTML to the file.
class FixtureEditorDocument : public EditorDocument
{
public:
    QString html = QStringLiteral("<html><body><p>Hello</p></body></html>");
    QString path;
    bool dirty = false;
    // Counts successful saves only, so a test can prove that a document was left alone.
    int saves = 0;
    FileConfinement files;

    QString CurrentDocumentPath() const override { return path; }
    bool SaveDocument(const QString &target) override
    {
        QFile file(target);
        // A failed open returns before any field changes, so path and changed flag still describe
        // the old state.
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(html.toUtf8());
        path = target;
        dirty = false;
        ++saves;
        return true;
    }
    bool LoadDocument(const QString &source) override
    {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        html = QString::fromUtf8(file.readAll());
        files = {};
        path = source;
        dirty = false;
        return true;
    }
    bool LoadImportedDocument(const QString &source) override
    {
        return LoadConfinedDocument(source,
                                    FileConfinement::toFolder(QFileInfo(source).absolutePath()));
    }
    // The confinement is set after loading because LoadDocument clears it; the other way round it
    // would be lost.
    bool LoadConfinedDocument(const QString &source, const FileConfinement &confined) override
    {
        if (!LoadDocument(source))
            return false;
        files = confined;
        return true;
    }
    FileConfinement confinement() const override { return files; }
    void NewDocument() override
    {
        files = {};
        html.clear();
        path.clear();
        dirty = false;
    }
    bool IsDirty() const override { return dirty; }
    std::optional<QString> DocumentHTML() const override { return html; }
    // Replacing the content drops the confinement and marks the document changed, but keeps its
    // path.
    void setDocumentHTML(const QString &text) override
    {
        files = {};
        html = text;
        dirty = true;
    }
    void setDirty() override { dirty = true; }
    std::optional<QString> outerText() const override
    {
        QString body = html;
        // Line ends must be taken from the tags before the next step removes them:
        // "<p>a</p><p>b</p>" becomes "a\r\nb" once trimmed.
        body.replace(QRegularExpression(QStringLiteral("</p>|<br>")), QStringLiteral("\r\n"));
        body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return body.trimmed();
    }
    QString title() const override { return {}; }
    QString pageColor(const QString &name) const override { return m_colors.value(name); }
    void setPageColor(const QString &name, const QString &color) override { m_colors[name] = color; }
    void pasteHTML(const QString &text) override { html += text; }

private:
    QMap<QString, QString> m_colors;
};
