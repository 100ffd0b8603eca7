#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "Tip of the Day". What it shows and remembers lives in TipState.
class TipForm : public QDialog
{
    Q_OBJECT

public:
    explicit TipForm(QWidget *parent = nullptr);

    // False when the load closed the dialog at once (tips switched off at start-up).
    bool opened() const { return m_opened; }
    int exec() override;

    QLabel *TipText() const { return m_tipText; }
    QCheckBox *TipCheckBox() const { return m_check; }
    QPushButton *NextTipButton() const { return m_next; }

private:
    void load();
    void showTip();

    QLabel *m_tipText = nullptr;
    QCheckBox *m_check = nullptr;
    QPushButton *m_next = nullptr;
    bool m_opened = false;
    // A settings write of this dialog that failed has been told: once is enough.
    bool m_settingsFailureTold = false;
};
