#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QPushButton;

// "Shut Down": the countdown after a sending run that asked for the computer to be
// shut down. It counts 60 seconds; Cancel stops it. When it runs out, it closes
// itself and the sending window, sets ShuttingDown and asks the system to power
// off; a refused request clears ShuttingDown again, so a later close still asks
// to save. It offers no other way out: no close box, Alt+F4 and Escape do nothing.
class ShutDownForm : public QDialog
{
    Q_OBJECT

public:
    // `sendingWindow`: closed when the countdown runs out.
    explicit ShutDownForm(QWidget *sendingWindow, QWidget *parent = nullptr);

    // The tick interval of every countdown after this call (tests count fast).
    static void setTickInterval(int milliseconds);

    QLabel *Label4() const { return m_remaining; }
    QPushButton *CancelButton() const { return m_cancel; }
    bool isCounting() const { return m_timer.isActive(); }

    static constexpr char Caption[] = "Shut Down";

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tick();
    void runOut();

    QPointer<QWidget> m_sendingWindow;
    QLabel *m_remaining;
    QPushButton *m_cancel;
    QTimer m_timer;
    bool m_leaving = false;
};
