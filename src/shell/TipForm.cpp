/*
 * Shows one tip at a time and lets the user ask for another or change whether tips show at
 * start-up. The constructor builds the widgets and then calls load(), which asks TipState whether
 * to open; exec() gives up at once when the answer was no. The tip itself lives in the TipState
 * singleton, so the Next Tip button first advances that state and then copies its text into the
 * label.
 */
#include "shell/TipForm.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/SettingsSave.h"
#include "platform/SettingsStore.h"
#include "shell/ProgramState.h"
#include "shell/TipState.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TipForm::TipForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TipForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(420, 230);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(12, 12, 60, 160);
    picture->setStyleSheet(QStringLiteral("background: #7f9fcf; color: #fff8c0;"
                                          "font: bold 34px 'DejaVu Sans';"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setText(QStringLiteral("?"));

    auto *panel = new QFrame(this);
    panel->setGeometry(72, 12, 336, 160);
    panel->setStyleSheet(QStringLiteral("background: white;"));
    auto *heading = new QLabel(QStringLiteral("Did you know..."), panel);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setGeometry(12, 8, 300, 24);
    heading->setStyleSheet(QStringLiteral("font: bold 14px 'DejaVu Sans';"));
    m_tipText = new QLabel(panel);
    m_tipText->setObjectName(QStringLiteral("TipText"));
    m_tipText->setGeometry(12, 38, 314, 116);
    m_tipText->setWordWrap(true);
    // The tips come from a file the user can edit: shown as text, never as markup.
    m_tipText->setTextFormat(Qt::PlainText);
    m_tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_check = new QCheckBox(QStringLiteral("Show Tips at Startup"), this);
    m_check->setObjectName(QStringLiteral("TipCheckBox"));
    m_check->setGeometry(12, 186, 180, 24);
    m_next = new QPushButton(QStringLiteral("Next Tip"), this);
    m_next->setObjectName(QStringLiteral("NextTipButton"));
    m_next->setGeometry(222, 184, 88, 28);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(320, 184, 88, 28);
    ok->setDefault(true);

    connect(m_next, &QPushButton::clicked, this, [this] {
        // Declared before DoNextTip() because that call may store the FirstTip count. The flag is
        // a member, so the separate SettingsSave objects of this dialog share it.
        SettingsSave saving(&m_settingsFailureTold);
        TipState::instance().DoNextTip(Platform::settings());
        showTip();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    InstallHelpKey(this, QStringLiteral("Welcome.htm"));
    // Has to come last: load() uses m_check and fills m_tipText through showTip().
    load();
}

void TipForm::load()
{
    ApplyDialogStyle(this);
    SettingsStore &settings = Platform::settings();
    // On this early return m_opened stays false, no tip is drawn and the check box is left
    // unconnected.
    if (!TipState::opensAtStartup(settings, TipsFromMenu))
        return;
    m_opened = true;
    // Checking the box by the program stores nothing: only the user's click does.
    m_check->setChecked(true);
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) {
        SettingsSave saving(&m_settingsFailureTold);
        Platform::settings().SaveSetting(QStringLiteral("Options"), QStringLiteral("Tips"),
                                         checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    TipState &state = TipState::instance();
    // Must precede LoadTips(), which draws the first tip; unseeded, the generator gives the same
    // sequence in every run.
    state.seedFromClock();
    SettingsSave saving(&m_settingsFailureTold);
    state.LoadTips(settings);
    showTip();
}

void TipForm::showTip()
{
    m_tipText->setText(TipState::instance().text());
}

// Returns Rejected without entering the event loop when load() declined to open, so a caller may
// run the dialog without asking opened() first.
int TipForm::exec()
{
    if (!m_opened)
        return QDialog::Rejected;
    return QDialog::exec();
}
