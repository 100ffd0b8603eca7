#pragma once

#include "content/TemplatePages.h"

#include <QString>

#include <functional>

class EditorDocument;

// The OK of the template dialog: its checks, the offer to save the current
// document first, and the replacement of the whole document by the filled page.
class TemplateInsertion
{
public:
    enum class Outcome {
        Inserted,   // the document holds the page; the dialog closes
        Refused,    // a check failed; `focus` names the control
        Kept,       // the user stopped at the save step; nothing changed
    };
    struct Result
    {
        Outcome outcome;
        QString focus;
    };

    // The save step before the document is replaced: asks about unsaved changes and
    // saves on Yes; false when the replacement is not to go on. The main window
    // installs its own, so that the question and the save dialog are the File
    // menu's; without one a changed document is never replaced.
    using SaveChangesStep = std::function<bool(EditorDocument &)>;
    static SaveChangesStep &saveChangesFirst();

    explicit TemplateInsertion(EditorDocument &document);

    // `index` is the chosen list entry, -1 for none.
    Result run(int index, const TemplatePages::Inputs &inputs);

private:
    EditorDocument &m_document;
};
