#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A number box with its spinner: two arrow buttons that step the box's number by
// one within a range, as the original's up-down control tied to its text box did.
class UpDownBox : public QWidget
{
    Q_OBJECT

public:
    struct Design
    {
        const char *box;        // object names
        const char *upDown;
        const char *start;      // the text the box starts with
        int minimum;
        int maximum;
        int maxLength;
        bool readOnly;
    };

    UpDownBox(const Design &design, QWidget *parent = nullptr);

    QLineEdit *textBox() const { return m_box; }
    QString text() const;
    void setText(const QString &text);

    // What the arrow buttons do: the box's number, or the nearer range end when the
    // text is no number, moved by `steps` and kept inside the range.
    void stepBy(int steps);

protected:
    // The arrow keys in the box step it as the buttons do, so that the read-only
    // boxes can be changed from the keyboard too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_box;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum;
    int m_maximum;
};
