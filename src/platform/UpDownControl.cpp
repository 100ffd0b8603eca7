/*
 * Steps the number in a line edit from two stacked buttons or the arrow keys. Both ways end in
 * stepBy, which reads the box afresh, so typed text takes precedence over m_value. The control
 * watches the keys as an event filter on the box, which it uses through a plain pointer.
 */
#include "platform/UpDownControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDownControl::UpDownControl(QLineEdit *buddy, int minimum, int maximum, int initial,
                             QWidget *parent)
    : QWidget(parent), m_buddy(buddy), m_minimum(minimum), m_maximum(maximum), m_value(initial)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        // Clicking a button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    setFixedSize(16, 22);
    m_buddy->installEventFilter(this);
}

void UpDownControl::stepBy(int steps)
{
    if (!isEnabled())
        return;
    bool ok = false;
    const int typed = m_buddy->text().toInt(&ok);
    // The typed number is clamped before the step: with a range of 1 to 10 and "50" in the box,
    // down gives 9, not 10.
    const int from = ok ? qBound(m_minimum, typed, m_maximum) : m_value;
    m_value = qBound(m_minimum, from + steps, m_maximum);
    m_buddy->setText(QString::number(m_value));
}

bool UpDownControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress && m_buddy->isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // Consumes the key, so the box does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
