#pragma once

#include "platform/FileConfinement.h"

#include <QString>

#include <optional>

// The members of the message editor that the rest of the program uses: the main
// window's document as the sending run, the preview, the content tools and the
// message tools see it. `HtmlEditor` implements it on the real engine; tests use
// an in-memory stand-in. Every call returns with the document as it is after all
// earlier calls.
class EditorDocument
{
public:
    virtual ~EditorDocument() = default;

    // The file the document was loaded from or last saved to; empty when it has none.
    virtual QString CurrentDocumentPath() const = 0;
    // Writes the whole document (head included) as HTML; after success the
    // document's path is `path` and it is no longer dirty.
    virtual bool SaveDocument(const QString &path) = 0;
    // Why the last `SaveDocument` failed, in the system's words; empty when it
    // did not fail or the document cannot tell.
    virtual QString saveError() const { return QString(); }
    // False when the file was not loaded; the document is then the one held
    // before, with its path, never a part of the file.
    virtual bool LoadDocument(const QString &path) = 0;
    // Why the last `LoadDocument` failed, one sentence for the user; empty when it
    // did not fail or the document cannot tell.
    virtual QString loadError() const { return QString(); }
    // Loads a document from outside (an imported message) as LoadDocument does,
    // confined to its own folder: while it shows, the engine opens no other file,
    // and the message build reads none, but the pictures the user inserts
    // afterwards with the editor's own command. The confinement stays with the
    // document, saved or not, until another document replaces it.
    virtual bool LoadImportedDocument(const QString &path) = 0;
    // The same, confined to `files`: an imported message saved elsewhere, whose own
    // files are the copies its save made.
    virtual bool LoadConfinedDocument(const QString &path, const FileConfinement &files) = 0;
    // The files the document may have read for it: unbound for the user's own.
    virtual FileConfinement confinement() const = 0;
    virtual void NewDocument() = 0;
    virtual bool IsDirty() const = 0;

    // The whole HTML source; nothing when the editor could not hand it over
    // (`readError` says why), never an empty text in its place. Putting it replaces
    // the whole document, which then counts as unchanged and keeps its path.
    virtual std::optional<QString> DocumentHTML() const = 0;
    virtual void setDocumentHTML(const QString &html) = 0;
    // Counts the document as changed, as typing does: closing then offers to save it.
    virtual void setDirty() = 0;

    // The body's text without markup, CR LF line breaks; pictures contribute
    // nothing. Nothing when the editor could not hand it over.
    virtual std::optional<QString> outerText() const = 0;
    // Why the last read of the document or its text failed, one sentence for the
    // user; empty when it did not fail or the document cannot tell.
    virtual QString readError() const { return QString(); }
    // The text of the title element, empty when there is none.
    virtual QString title() const = 0;

    // Page colours ("#rrggbb" or empty): "bgColor", "fgColor", "linkColor",
    // "vlinkColor", "alinkColor".
    virtual QString pageColor(const QString &name) const = 0;
    virtual void setPageColor(const QString &name, const QString &color) = 0;

    // Inserts HTML at the caret, replacing a selection; does nothing, and reports
    // nothing, when there is no text range.
    virtual void pasteHTML(const QString &html) = 0;
};
