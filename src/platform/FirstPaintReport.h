#pragma once

#include <QObject>

class QWidget;

// For timing the start from outside: when the environment names
// POSTRIDER_FIRST_PAINT_REPORT (any non-empty value), the first paint of the window
// or of anything in it writes "painted <CLOCK_MONOTONIC nanoseconds>" as one line to
// standard output. Without the variable nothing is installed and nothing is written.
class FirstPaintReport : public QObject
{
public:
    // Installs the report for the window when asked for; the window owns it.
    static void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintReport(QWidget *window);

    QWidget *m_window;
};
