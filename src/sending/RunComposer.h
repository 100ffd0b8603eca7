#pragma once

#include "components/htmledit/EditorDocument.h"
#include "platform/Composer.h"
#include "sending/FileStamp.h"

#include <QByteArray>

#include <optional>

// The main window's message as one sending run sees it. The modal sending window
// keeps the document from changing during the run, so its HTML and text are taken
// from the editor once (each take is a round trip to the editor's engine); every
// recipient still gets its own file write and import from this copy.
//
// A document with a file of its own is saved there by the editor for the first
// recipient, as a save from the File menu would; the later saves write the same
// bytes again without a round trip.
class RunDocument : public EditorDocument
{
public:
    explicit RunDocument(EditorDocument &editor);

    QString CurrentDocumentPath() const override { return m_editor.CurrentDocumentPath(); }
    bool SaveDocument(const QString &path) override;
    QString saveError() const override { return m_saveError; }
    bool LoadDocument(const QString &path) override { return m_editor.LoadDocument(path); }
    QString loadError() const override { return m_editor.loadError(); }
    bool LoadImportedDocument(const QString &path) override
    {
        return m_editor.LoadImportedDocument(path);
    }
    bool LoadConfinedDocument(const QString &path, const FileConfinement &files) override
    {
        return m_editor.LoadConfinedDocument(path, files);
    }
    FileConfinement confinement() const override { return m_editor.confinement(); }
    void NewDocument() override { m_editor.NewDocument(); }
    bool IsDirty() const override { return m_editor.IsDirty(); }
    std::optional<QString> DocumentHTML() const override;
    void setDocumentHTML(const QString &html) override { m_editor.setDocumentHTML(html); }
    void setDirty() override { m_editor.setDirty(); }
    std::optional<QString> outerText() const override;
    QString readError() const override { return m_editor.readError(); }
    QString title() const override { return m_editor.title(); }
    QString pageColor(const QString &name) const override { return m_editor.pageColor(name); }
    void setPageColor(const QString &name, const QString &color) override
    {
        m_editor.setPageColor(name, color);
    }
    void pasteHTML(const QString &html) override { m_editor.pasteHTML(html); }

private:
    EditorDocument &m_editor;
    mutable std::optional<QString> m_html;
    mutable std::optional<QString> m_text;
    WrittenFile m_saved;
    QString m_saveError;
};

// The composer of one run: the main window's controls, with the document above.
class RunComposer : public Composer
{
public:
    explicit RunComposer(Composer &composer);

    QString fromText() const override { return m_composer.fromText(); }
    void setFromEntry(const QString &entry) override { m_composer.setFromEntry(entry); }
    QString toGroup() const override { return m_composer.toGroup(); }
    QString subject() const override { return m_composer.subject(); }
    void setSubject(const QString &subject) override { m_composer.setSubject(subject); }
    QString format() const override { return m_composer.format(); }
    void setFormat(const QString &format) override { m_composer.setFormat(format); }
    QString priority() const override { return m_composer.priority(); }
    bool readReceipt() const override { return m_composer.readReceipt(); }
    QStringList attachments() const override { return m_composer.attachments(); }
    void setAttachments(const QStringList &paths) override { m_composer.setAttachments(paths); }
    void setSendingMethod(const QString &text) override { m_composer.setSendingMethod(text); }
    EditorDocument &editor() override { return m_document; }

private:
    Composer &m_composer;
    RunDocument m_document;
};
