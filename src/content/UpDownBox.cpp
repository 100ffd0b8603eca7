/*
 * Joins a text box and two arrow buttons into one number field. Button clicks and the Up and Down
 * keys all end in `stepBy`, which reads the box's text, moves the number and writes it back; the
 * text is the only place the value is kept. The range limits stepping alone: the start text and
 * `setText` go in unchecked.
 */
#include "content/UpDownBox.h"

#include "content/FilterDigitKey.h"
#include "content/NumberBoxChecks.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

UpDownBox::UpDownBox(const Design &design, QWidget *parent)
    : QWidget(parent), m_minimum(design.minimum), m_maximum(design.maximum)
{
    m_box = new QLineEdit(QString::fromLatin1(design.start), this);
    m_box->setObjectName(QString::fromLatin1(design.box));
    m_box->setMaxLength(design.maxLength);
    m_box->setReadOnly(design.readOnly);
    FilterDigitKey(m_box);

    auto *spinner = new QWidget(this);
    spinner->setObjectName(QString::fromLatin1(design.upDown));
    m_up = new QToolButton(spinner);
    m_up->setObjectName(QStringLiteral("UpButton"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(spinner);
    m_down->setObjectName(QStringLiteral("DownButton"));
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {m_up, m_down}) {
        // Holding an arrow down repeats its `clicked` signal, and so the step.
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        // Clicking an arrow leaves the focus where it was, so the arrow keys go on working in the
        // box.
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto *arrows = new QVBoxLayout(spinner);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_box, 1);
    layout->addWidget(spinner);
    // Focus given to the whole widget lands in the text box, where the event filter below sees the
    // keys.
    setFocusProxy(m_box);
    m_box->installEventFilter(this);

    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

QString UpDownBox::text() const
{
    return m_box->text();
}

void UpDownBox::setText(const QString &text)
{
    m_box->setText(text);
}

void UpDownBox::stepBy(int steps)
{
    const std::optional<double> value = NumericValue(m_box->text());
    // Text that is no number starts one step outside the range, so a single step lands on its end:
    // with 1 to 99, up gives 0 + 1 = 1 and down gives 100 - 1 = 99.
    const int current = value ? static_cast<int>(std::lround(*value))
                              : (steps > 0 ? m_minimum - 1 : m_maximum + 1);
    // At 99 of 99 a step up gives 100 and is cut back to 99. A number outside the range is pulled
    // in as well: 150 stepped down becomes 99.
    const int next = qBound(m_minimum, current + steps, m_maximum);
    // Read-only boxes change here too, since that setting blocks the user's editing but not
    // `setText`.
    m_box->setText(QString::number(next));
}

bool UpDownBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // The key is used up here and does not reach the text box; other keys take their
            // normal way.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
