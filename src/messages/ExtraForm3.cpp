/*
 * Builds the export dialog and hands its path and header choice to a MessageExport made with the
 * caller's Composer. The path gets into its box by typing or through choose(), and runExport()
 * reads it from there, so both ways end in the same call.
 */
#include "messages/ExtraForm3.h"

#include "messages/MessageDialogFrame.h"
#include "platform/DialogFrame.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ExtraForm3::ExtraForm3(Composer &composer, QWidget *parent)
    : QDialog(parent), m_exportRun(composer)
{
    setObjectName(QStringLiteral("ExtraForm3"));
    setWindowTitle(QStringLiteral("Export Mail Message"));
    SetUpFixedDialog(this, QStringLiteral("Extra Tools 4.htm"));

    auto *group = new QGroupBox(QStringLiteral("Message File"), this);
    group->setObjectName(QStringLiteral("Frame"));
    // The path may be typed as well as chosen.
    m_path = MessageDialogFrame::pathBox("FilePathTextBox", group);
    m_path->setReadOnly(false);
    m_choose = DialogButton("ChooseExportButton", QStringLiteral("..."), group);
    m_choose->setFixedWidth(32);
    m_headers = new QCheckBox(QStringLiteral("Don't create x-sender and x-receiver headers"), group);
    m_headers->setObjectName(QStringLiteral("HeaderCheckBox"));
    auto *rows = new QVBoxLayout(group);
    auto *row = new QHBoxLayout;
    row->addWidget(m_path);
    row->addWidget(m_choose);
    rows->addLayout(row);
    rows->addWidget(m_headers);

    m_export = DialogButton("ExportButton", QStringLiteral("Export"), this);
    m_export->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(MessageDialogFrame::buttonRow({m_export, cancel}));
    // Measured once the layout is complete; the width is at least 420, the height is whatever the
    // content needs.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    HookTextBox(m_path);
    connect(m_choose, &QPushButton::clicked, this, &ExtraForm3::choose);
    connect(m_export, &QPushButton::clicked, this, &ExtraForm3::runExport);
    connect(cancel, &QPushButton::clicked, this, &ExtraForm3::reject);
}

ExtraForm3::~ExtraForm3()
{
    // The child box is still alive here; Qt deletes it in the base class destructor.
    UnhookTextBox(m_path);
}

void ExtraForm3::choose()
{
    const QString path = Platform::prompts().saveFileName(
        MessageDialogFrame::messageFileRequest(QStringLiteral("Export Mail Message")));
    // The order of the tests matters: the unlock check is made only for a path that was really
    // chosen. If either test stops the method, the earlier path stays in the box.
    if (path.isEmpty() || !ConfirmUnlockOutputFile(path))
        return;
    m_path->setText(path);
}

void ExtraForm3::runExport()
{
    // The check box is worded as a negative, so true means that the x-sender and x-receiver
    // headers are not wanted.
    if (m_exportRun.run(m_path->text(), m_headers->isChecked()) == MessageExport::Outcome::NoFile)
        m_path->setFocus();
}
