#pragma once

#include <QDialog>

// "System Information": the system's facts, where the desktop has no
// system-information program of its own.
class SystemInfoForm : public QDialog
{
    Q_OBJECT

public:
    explicit SystemInfoForm(QWidget *parent = nullptr);
};
