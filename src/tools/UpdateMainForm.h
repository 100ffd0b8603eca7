#pragma once

#include "tools/UpdateClient.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "Check for Updates": fetches the maker's version file and tells whether a newer
// version is published; offers the installer's address in the browser, never runs it.
class UpdateMainForm : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateMainForm(QWidget *parent = nullptr);

    UpdateClient &client() { return m_client; }

    void checkClicked();
    void proxyClicked();

    // Cancel and the close box end a check in progress at once.
    void reject() override;

private:
    void showTexts(const QString &line1, const QString &line2, const QString &line3);
    void finish(const QString &line1, const QString &line2, const QString &line3);

    UpdateClient m_client;
    QLabel *m_lines[3] = {};
    QProgressBar *m_progress = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_proxy = nullptr;
    QPushButton *m_cancel = nullptr;
};
