#include "content/FilterDigitKey.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

class DigitKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Control characters (Backspace, Tab, Enter, Escape, shortcuts) are not typed
        // text: they keep their work, focus moves and dialog keys among it.
        for (const QChar c : text)
            if (c.category() != QChar::Other_Control && (c < u'0' || c > u'9'))
                return true;
        return false;
    }
};

} // namespace

void FilterDigitKey(QWidget *box)
{
    if (box)
        box->installEventFilter(new DigitKeyFilter(box));
}
