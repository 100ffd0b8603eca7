/*
 * Runs the update check as a small state machine whose state is shown by the three text lines and
 * the buttons. A click on Check makes the blocking request through m_client, passes the body to
 * UpdateCheck and shows the verdict. A newer version turns the same button into Download; the
 * other verdicts and failures go through finish(), after which Cancel is what remains. The window
 * keeps handling input during the request, which is why the buttons are disabled first and why
 * reject() has to stop the client.
 */
#include "tools/UpdateMainForm.h"

#include "platform/DesktopOpener.h"
#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "tools/MakerHost.h"
#include "tools/SidePicture.h"
#include "tools/UpdateCheck.h"
#include "tools/UpdateProxyForm.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One text for each of the three lines, shown in this order for every kind of failed check.
const char *const FailedTexts[] = {"Postrider update failed.",
                                   "Please contact Brisvane if you need help.",
                                   "Please click Cancel to quit."};

} // namespace

UpdateMainForm::UpdateMainForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "UpdateMainForm", QStringLiteral("Check for Updates"),
                     QStringLiteral("Contact Information.htm"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(SidePicture(133, 256, QStringLiteral("Postrider\nUpdate")));
    auto *right = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_lines[i]->setWordWrap(true);
        // The version and size come from the web host: shown as they are, never as markup.
        m_lines[i]->setTextFormat(Qt::PlainText);
        right->addWidget(m_lines[i]);
    }
    right->addStretch();
    auto *frame = new QGroupBox(QStringLiteral("Progress"), this);
    frame->setObjectName(QStringLiteral("Frame"));
    m_progress = new QProgressBar(frame);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    // The bar has two positions in practice: 1 until the request is over, then the maximum.
    m_progress->setRange(1, 10000);
    m_progress->setValue(1);
    m_progress->setTextVisible(false);
    (new QVBoxLayout(frame))->addWidget(m_progress);
    right->addWidget(frame);
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    right->addWidget(separator);

    m_check = new QPushButton(QStringLiteral("Check"), this);
    m_check->setObjectName(QStringLiteral("CheckButton"));
    // Enter starts the check; the other two buttons have auto-default off so that they do not take
    // that role over when focused.
    m_check->setDefault(true);
    m_proxy = new QPushButton(QStringLiteral("Proxy"), this);
    m_proxy->setObjectName(QStringLiteral("ProxyButton"));
    m_proxy->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_check, m_proxy, m_cancel}) {
        b->setFixedWidth(88);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(right);
    // The size does not follow the texts, so the labels wrap their lines within it.
    setFixedSize(470, 290);

    connect(m_check, &QPushButton::clicked, this, &UpdateMainForm::checkClicked);
    connect(m_proxy, &QPushButton::clicked, this, &UpdateMainForm::proxyClicked);
    // Goes through the overridden reject(), as Escape and the close box do, so each of them also
    // ends a running request.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    showTexts(QStringLiteral("Would you like to check the Internet to see if a newer version "
                             "of Postrider is available?"),
              QStringLiteral("Click Check to continue."), QString());
    // Read once for the life of the window. Later changes reach m_client through the proxy dialog,
    // which writes to it directly.
    m_client.loadSettings();
}

// Replaces all three lines together, so a caller with less to say passes an empty text and no line
// of the previous state is left standing.
void UpdateMainForm::showTexts(const QString &line1, const QString &line2, const QString &line3)
{
    m_lines[0]->setText(line1);
    m_lines[1]->setText(line2);
    m_lines[2]->setText(line3);
}

// Ends the sequence: Check stays disabled, so another check needs a new window. The focus is moved
// to Cancel because a disabled button cannot be used from the keyboard.
void UpdateMainForm::finish(const QString &line1, const QString &line2, const QString &line3)
{
    showTexts(line1, line2, line3);
    m_check->setEnabled(false);
    m_cancel->setFocus();
}

// Serves both captions of the button. Both buttons are disabled before anything else, since
// openUrl() processes events and a second click would otherwise start a request inside the first
// one, or change the proxy settings during it.
void UpdateMainForm::checkClicked()
{
    m_check->setEnabled(false);
    m_proxy->setEnabled(false);
    // The caption is the only record of which step comes next, so it must match the text set below
    // when a newer version is found.
    if (m_check->text() == QLatin1String("Download")) {
        showTexts(QStringLiteral("Download in progress."),
                  QStringLiteral("Please click Cancel to quit."), QString());
        // The installer is only offered to the browser; nothing is run from here. Without
        // a browser the user is told the address rather than left waiting.
        OpenWithDefaultProgram(MakerHost::installer().toString());
        return;
    }
    showTexts(QStringLiteral("Checking the Internet to see if a new version of Postrider is "
                             "available."),
              QStringLiteral("Please wait while Postrider searches for available updates."),
              QString());
    // Returns only when the request is over. If the user cancelled meanwhile, the dialog has
    // already been rejected, the body is empty and the code below runs through the failure branch.
    const std::optional<QByteArray> body = m_client.openUrl(MakerHost::versionFile());
    // Filled on failure too: it marks the end of the request, not its success.
    m_progress->setValue(m_progress->maximum());

    const auto outcome = UpdateCheck::interpret(body, UpdateCheck::runningVersion());
    if (outcome && outcome->result == QLatin1String(UpdateCheck::SiteVersion)) {
        showTexts(QStringLiteral("There is a newer version of Postrider available than the one "
                                 "currently installed on your system."),
                  QStringLiteral("Version ") + outcome->published + QStringLiteral(" is ")
                      + outcome->size + QStringLiteral(" MB in size."),
                  QStringLiteral("Click Download to proceed with the update or Cancel to quit."));
        // Proxy stays disabled from here on, because the request that would use its settings is
        // done.
        m_check->setText(QStringLiteral("Download"));
        m_check->setEnabled(true);
        m_check->setFocus();
    } else if (outcome && outcome->result == QLatin1String(UpdateCheck::SameVersion)) {
        finish(QStringLiteral("You already have the most recent version of Postrider on your "
                              "system."),
               QStringLiteral("Please click Cancel to quit."), QString());
    } else if (outcome && outcome->result == QLatin1String(UpdateCheck::MyVersion)) {
        // The check worked: the site only has not caught up with this version yet.
        finish(QStringLiteral("You already have the most recent version of Postrider on your "
                              "system."),
               QStringLiteral("The version published (%1) is older than the one installed (%2).")
                   .arg(outcome->published, UpdateCheck::runningVersion()),
               QStringLiteral("Please click Cancel to quit."));
    } else {
        // Reached when interpret() gave no outcome, be it for a failed or cancelled request or for
        // a body that is no version file.
        finish(QLatin1String(FailedTexts[0]), QLatin1String(FailedTexts[1]),
               QLatin1String(FailedTexts[2]));
    }
}

// The client is cancelled first so that the event loop inside openUrl() can end. Without a running
// request this merely sets a flag that the next request clears.
void UpdateMainForm::reject()
{
    m_client.cancel();
    QDialog::reject();
}

// The dialog gets the client by reference, so settings accepted there apply to the next click on
// Check without being loaded again.
void UpdateMainForm::proxyClicked()
{
    UpdateProxyForm proxy(m_client, this);
    proxy.exec();
}
