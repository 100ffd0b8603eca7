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
        switch (key->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false; // the dialog's default and cancel buttons, focus moves
        default:
            break;
        }
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
            return true;
        // A control combination types a control character: refused like any other.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return true;
        const QString text = key->text();
        if (text.isEmpty())
            return false; // cursor keys, Home, End, Delete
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
