#pragma once

#include <QObject>

class QLineEdit;

// Lets only letters A-Z and a-z, digits, blank, hyphen and backspace be typed into a
// group name box. Everything else that would put text into the box is refused:
// other characters, control characters (Ctrl+V, Ctrl+C, Ctrl+X among them), paste by
// any shortcut or the middle mouse button, and drops. Cursor keys, Delete, Enter, Esc
// and Tab keep their usual meaning. The box's context menu is switched off as well.
class GroupNameKeyFilter : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the box, which becomes its parent.
    explicit GroupNameKeyFilter(QLineEdit *box);

    static bool isAllowedCharacter(QChar c);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
