#pragma once

#include "sending/EmailManager.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SmtpComponent;
class UpDownControl;

// "Email Manager": the one mail account and the sending options. What it decides
// lives in EmailManager; this window keeps its controls and their interlocks.
class EmailManagerForm : public QDialog
{
    Q_OBJECT

public:
    explicit EmailManagerForm(QWidget *parent = nullptr);

    AccountFields fields() const;

    // The handlers, as the controls' events run them.
    void authClicked();
    void timeoutChanged();
    void contentEncodingClicked();
    void autoWrapClicked();
    void personalClicked();
    void bulkClicked();
    void thirdClicked();
    void browseForQueueDirectory();
    void testSettings();
    void okClicked();
    void resetClicked();

    // Closing while a connection test waits for the server ends that test unheard.
    void done(int result) override;

private:
    void build();
    void load();

    QTabWidget *m_tabs = nullptr;

    // Mail Account.
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_timeout = nullptr;
    UpDownControl *m_timeoutUpDown = nullptr;
    QLabel *m_timeoutUnit = nullptr;
    QCheckBox *m_auth = nullptr;
    QLabel *m_userNameLabel = nullptr;
    QLineEdit *m_userName = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_authModeLabel = nullptr;
    QComboBox *m_authMode = nullptr;
    QCheckBox *m_pipeline = nullptr;
    QCheckBox *m_noAuth = nullptr;
    QCheckBox *m_boundary = nullptr;
    QPushButton *m_test = nullptr;
    SmtpComponent *m_smtp = nullptr;   // the connection test's component while it runs
    bool m_closed = false;

    // Send Mode.
    QRadioButton *m_personal = nullptr;
    QRadioButton *m_bulk = nullptr;
    QRadioButton *m_third = nullptr;
    QLabel *m_toFieldLabel = nullptr;
    QComboBox *m_toField = nullptr;
    QLabel *m_bccFieldLabel = nullptr;
    QLineEdit *m_bccField = nullptr;
    QLabel *m_thirdFieldLabel = nullptr;
    QComboBox *m_thirdField = nullptr;
    QLabel *m_thirdPathLabel = nullptr;
    QLineEdit *m_thirdPath = nullptr;
    QPushButton *m_browse = nullptr;

    // Message Settings.
    QComboBox *m_headerEncoding = nullptr;
    QComboBox *m_contentEncoding = nullptr;
    QComboBox *m_attachmentEncoding = nullptr;
    QComboBox *m_charSet = nullptr;
    QCheckBox *m_autoWrap = nullptr;
    QLineEdit *m_wrap = nullptr;
    UpDownControl *m_wrapUpDown = nullptr;
    QLabel *m_wrapUnit = nullptr;
    QCheckBox *m_textPart = nullptr;
    QCheckBox *m_extended = nullptr;
    QComboBox *m_notify = nullptr;
    QComboBox *m_return = nullptr;
};
