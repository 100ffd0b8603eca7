#pragma once

#include "components/htmledit/HtmlEditor.h"

// The real editor with a look inside its document, for tests.
class InspectableEditor : public HtmlEditor
{
public:
    using HtmlEditor::evaluate;

    // Selects the first occurrence of the text, as the find command does.
    bool select(const QString &text)
    {
        evaluate(QStringLiteral("window.getSelection().collapse(document.body, 0)"));
        return ExecCommand(DECMD_FINDTEXT, OLECMDEXECOPT_DONTPROMPTUSER, text);
    }

    // Puts the caret at the end of the first occurrence of the text.
    bool caretAfter(const QString &text)
    {
        if (!select(text))
            return false;
        evaluate(QStringLiteral("window.getSelection().collapseToEnd()"));
        return true;
    }

    // The body's inner HTML, without the editing glue's head.
    QString bodyHtml()
    {
        return evaluate(QStringLiteral("document.body.innerHTML")).toString();
    }
};
