#pragma once

#include <QString>

class EditorDocument;

// The main window's close: whether to keep the window open, after the save question
// when the document has unsaved changes. Asks through the program's prompts.
class CloseQuestion
{
public:
    enum class Outcome { Close, KeepOpen };

    // `shuttingDown`: the automatic shut-down after a run; nothing is asked then.
    static Outcome ask(EditorDocument &document, bool shuttingDown);

    // A document saved only as the preview file, or loaded by the message import
    // from "ImportBody", has no file of its own: the clean-up deletes those.
    static bool hasOwnFile(const EditorDocument &document);

    // The preview file a document without a file of its own is saved to.
    static QString previewFile();
};
