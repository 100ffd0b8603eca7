#pragma once

#include <QString>

class EditorDocument;

// File → Save and Save As of a document from outside (an imported message).
// Saved into another folder, its own files go with it, into a folder beside it
// ("news_files" for "news.htm"); its references name those copies, and its
// confinement follows them: the pictures still show and go out, and no file that
// lay there before (a "logo.png" of the user's beside the saved copy) is read for
// it, as its confinement names the copies alone, never the folder.
class ConfinedDocumentSave
{
public:
    struct Result
    {
        bool ok = false;
        // Why it failed, for the user; empty when the document cannot tell.
        QString error;
        explicit operator bool() const { return ok; }
    };

    // Saves `document` to `path` as SaveDocument does. A confined document saved
    // into another folder is written here with its own files and then shown
    // again from its new file, confined to its copies and the user's pictures.
    static Result save(EditorDocument &document, const QString &path);

    // The folder beside `path` that receives its own files.
    static QString filesFolder(const QString &path);
};
