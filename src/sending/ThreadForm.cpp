/*
 * Lets the user pick a thread mode for each of three connections and keeps it as text in the
 * settings. The constructor builds one group of radio buttons per section and checks the one that
 * matches the stored text; okClicked() turns the checked buttons back into texts and saves them.
 * The lists work by position: titles follow sections(), captions follow modes(), so a change of
 * order in one has to be made in its partner too.
 */
#include "sending/ThreadForm.h"

#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/SettingsSave.h"
#include "platform/SettingsStore.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const QStringList &ThreadForm::sections()
{
    static const QStringList names = {"SMTP-Thread", "POP3-Thread", "IMAP4-Thread"};
    return names;
}

const QStringList &ThreadForm::modes()
{
    // These texts are what the settings hold, and their indexes serve as button ids: 0 for "No", 1
    // for "Single", 2 for "Second".
    static const QStringList values = {"No", "Single", "Second"};
    return values;
}

ThreadForm::ThreadForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "ThreadForm", QStringLiteral("Thread Options"),
                     QStringLiteral("Thread Options.htm"));

    static const QStringList titles = {"SMTP Connection", "POP3 Connection", "IMAP4 Connection"};
    static const QStringList captions = {"No Thread", "Single Thread", "Second Thread"};
    auto *layout = new QVBoxLayout(this);
    // Runs on across the groups, so the second box holds RadioButton4 to RadioButton6.
    int number = 1;
    for (int g = 0; g < titles.size(); ++g) {
        auto *box = new QGroupBox(titles.at(g), this);
        box->setObjectName(QStringLiteral("Frame%1").arg(g + 1));
        auto *row = new QHBoxLayout(box);
        auto *group = new QButtonGroup(this);
        // No button is chosen until the load finds the stored mode.
        group->setExclusive(true);
        for (int m = 0; m < captions.size(); ++m) {
            auto *button = new QRadioButton(captions.at(m), box);
            button->setObjectName(QStringLiteral("RadioButton%1").arg(number++));
            // The id is given explicitly because Qt would otherwise assign negative ids, which
            // okClicked() would take for no choice.
            group->addButton(button, m);
            row->addWidget(button);
        }
        m_groups.append(group);
        layout->addWidget(box);
    }
    auto *warning = new QLabel(
        QStringLiteral("Warning: Modifying this option may cause Postrider to stop working "
                       "correctly."),
        this);
    warning->setObjectName(QStringLiteral("Label1"));
    warning->setWordWrap(true);
    layout->addWidget(warning);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // Otherwise Enter would press Cancel whenever it has the focus, instead of OK.
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &ThreadForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load: a stored text that is none of the three, in any letter case, chooses nothing.
    for (int g = 0; g < sections().size(); ++g) {
        const QString mode = Platform::settings().GetSetting(sections().at(g),
                                                             QStringLiteral("Mode"),
                                                             QStringLiteral("Second"));
        // A text that is not found gives index -1, an id no button has, so button() returns null
        // and the group stays without a choice. "Single" gives 1 and checks the middle button.
        if (QAbstractButton *button = m_groups.at(g)->button(int(modes().indexOf(mode))))
            button->setChecked(true);
    }
}

void ThreadForm::okClicked()
{
    // Created before the first write and committed after the last. If the commit reports failure,
    // the dialog stays open with the choices still in it.
    SettingsSave saving;
    for (int g = 0; g < sections().size(); ++g) {
        // This is -1 while no button is checked. Such a section is skipped, so a stored text that
        // matched no mode is not overwritten by pressing OK.
        const int chosen = m_groups.at(g)->checkedId();
        if (chosen >= 0)
            Platform::settings().SaveSetting(sections().at(g), QStringLiteral("Mode"),
                                             modes().at(chosen));
    }
    if (saving.commit())
        accept();
}
