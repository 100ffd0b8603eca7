#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A small up/down control beside a number box (its buddy). A click takes the
// number the box holds (or the control's own value when the box holds none),
// steps it within the range and writes it back into the box; the arrow keys in
// the box do the same.
class UpDownControl : public QWidget
{
    Q_OBJECT

public:
    UpDownControl(QLineEdit *buddy, int minimum, int maximum, int initial,
                  QWidget *parent = nullptr);

    int value() const { return m_value; }
    void stepBy(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_buddy;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum;
    int m_maximum;
    int m_value;
};
