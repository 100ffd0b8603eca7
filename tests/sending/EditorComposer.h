#pragma once

#include "FixtureComposer.h"

#include "components/htmledit/HtmlEditor.h"

// The main window's controls with the real editor in them.
class EditorComposer : public FixtureComposer
{
public:
    explicit EditorComposer(HtmlEditor &editor) : m_editor(editor) {}
    EditorDocument &editor() override { return m_editor; }

private:
    HtmlEditor &m_editor;
};
