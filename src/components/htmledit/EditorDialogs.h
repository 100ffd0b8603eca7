#pragma once

#include "components/htmledit/EditorPrompts.h"

class QWidget;

// The editor's own small dialogs for font, picture, hyperlink and find, opened
// modally over the editor.
class EditorDialogs : public EditorPrompts
{
public:
    explicit EditorDialogs(QWidget *parent) : m_parent(parent) {}

    bool chooseFont(FontChoice &choice) override;
    bool chooseImage(ImageChoice &choice) override;
    bool chooseHyperlink(QString &address) override;
    void runFind(const std::function<bool(const FindChoice &)> &findNext) override;

private:
    QWidget *m_parent;
};
