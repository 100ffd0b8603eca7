#pragma once

#include <QDialog>

// A window whose own subsystem has not put it in place: a plain modal window with
// the window's caption and a Close button.
class StandInForm : public QDialog
{
    Q_OBJECT

public:
    StandInForm(const QString &formName, const QString &caption, QWidget *parent = nullptr);
};
