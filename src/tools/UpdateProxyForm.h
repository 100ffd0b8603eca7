#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class UpdateClient;
class UpDownControl;

// "Proxy": how the update check reaches the web. OK stores the settings and
// applies them at once to the open update dialog's client.
class UpdateProxyForm : public QDialog
{
    Q_OBJECT

public:
    UpdateProxyForm(UpdateClient &client, QWidget *parent = nullptr);

    void modeClicked(int mode);
    void okClicked();
    void done(int result) override;

private:
    void enableProxyBoxes(bool on);

    UpdateClient &m_client;
    QRadioButton *m_modes[3] = {};
    QLabel *m_addressLabel = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_portLabel = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_timeout = nullptr;
    UpDownControl *m_upDown = nullptr;
};
