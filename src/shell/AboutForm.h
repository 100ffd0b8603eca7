#pragma once

#include <QDialog>

class QLabel;

// "About Brisvane Postrider": product, version and the system's name.
class AboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit AboutForm(QWidget *parent = nullptr);

    QLabel *Label2() const { return m_version; }
    QLabel *Label6() const { return m_system; }

private:
    QLabel *m_version = nullptr;
    QLabel *m_system = nullptr;
};
