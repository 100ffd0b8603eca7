#pragma once

class QKeyEvent;
class QWidget;

// Where the editing keys (Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A, Delete)
// go. Elsewhere in the main window they are its commands on the editor; while the
// focus is in the editor or in a text box (the subject, a combo box) they stay with
// that control, so Ctrl+C in the subject copies the subject.
class EditingKeys
{
public:
    static bool isEditingKey(const QKeyEvent &key);
    // True when the focused control keeps the editing keys to itself.
    static bool staysWithControl(const QWidget *focus, const QWidget *editor);
};
