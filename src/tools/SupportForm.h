#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Technical Support": sends a support request by e-mail from the user's account,
// and offers the online support form when that fails.
class SupportForm : public QDialog
{
    Q_OBJECT

public:
    explicit SupportForm(QWidget *parent = nullptr);

    void addClicked();
    void removeClicked();
    void okClicked();
    void done(int result) override;

private:
    void lock(bool locked);
    // While the request is being sent the dialog is busy: the send cannot be
    // cancelled half-way, so neither Cancel nor a close request may end the dialog
    // under it (a failure found later would then ask over the main window).
    void setSending(bool sending);

    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_os = nullptr;
    QComboBox *m_topic = nullptr;
    QLineEdit *m_attachment = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QCheckBox *m_system = nullptr;
    QCheckBox *m_settings = nullptr;
    QCheckBox *m_copy = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_sending = false;
    QList<QWidget *> m_locked;   // in the order OK disables them
};
