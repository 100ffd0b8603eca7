/*
 * Decides which keys are editing keys and which controls keep them. `MainForm::eventFilter()`
 * needs a yes from both tests before it withholds a key from the window's shortcuts.
 */
#include "shell/EditingKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool EditingKeys::isEditingKey(const QKeyEvent &key)
{
    // The keypad's Delete carries the keypad modifier and must count as plain Delete.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier)
        return key.key() == Qt::Key_Delete;
    if (modifiers != Qt::ControlModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Z:
    case Qt::Key_Y:
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

bool EditingKeys::staysWithControl(const QWidget *focus, const QWidget *editor)
{
    // Starts at the focus and climbs, since an inner child may hold it; null gives false.
    for (const QWidget *w = focus; w; w = w->parentWidget()) {
        if (w == editor)
            return true;
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w)
            || qobject_cast<const QPlainTextEdit *>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}
