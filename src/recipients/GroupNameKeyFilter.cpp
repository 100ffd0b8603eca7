#include "recipients/GroupNameKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

GroupNameKeyFilter::GroupNameKeyFilter(QLineEdit *box) : QObject(box)
{
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->installEventFilter(this);
}

bool GroupNameKeyFilter::isAllowedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u == 8 || u == ' ' || u == '-' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
           || (u >= 'a' && u <= 'z');
}

bool GroupNameKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
            return true;
        // Cursor keys, Home, End, Delete, Backspace, Enter, Esc, Tab and F1 type no
        // character of their own (some platforms give Delete the text DEL): they keep
        // their usual meaning in the box and the dialog.
        if (key->key() >= Qt::Key_Escape && key->key() <= Qt::Key_Direction_R)
            return false;
        // A control combination types a control character: refused like any other.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return true;
        const QString text = key->text();
        for (QChar c : text)
            if (!isAllowedCharacter(c))
                return true;
        return false;
    }
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keep the box from claiming clipboard shortcuts before the key press arrives.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
            return true;
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // The middle button pastes the X selection.
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
