#include "messages/ExtraForm3.h"

#include "messages/MessageExport.h"
#include "platform/Composer.h"
#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/TextBoxHook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ExtraForm3::ExtraForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtraForm3"));
    setWindowTitle(QStringLiteral("Export Mail Message"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplyDialogStyle(this);
    InstallHelpKey(this, QStringLiteral("Extra Tools 4.htm"));

    auto *frame = new QGroupBox(QStringLiteral("Message File"), this);
    frame->setObjectName(QStringLiteral("Frame"));
    m_path = new QLineEdit(frame);
    m_path->setObjectName(QStringLiteral("FilePathTextBox"));
    auto *choose = new QPushButton(QStringLiteral("..."), frame);
    choose->setObjectName(QStringLiteral("ChooseExportButton"));
    choose->setAutoDefault(false);
    choose->setFixedWidth(32);
    m_noHeaders = new QCheckBox(QStringLiteral("Don't create x-sender and x-receiver headers"),
                                frame);
    m_noHeaders->setObjectName(QStringLiteral("HeaderCheckBox"));
    auto *frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(m_path, 0, 0);
    frameLayout->addWidget(choose, 0, 1);
    frameLayout->addWidget(m_noHeaders, 1, 0, 1, 2);

    auto *exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    exportButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);
    auto *layout = new QGridLayout(this);
    layout->addWidget(frame, 0, 0);
    layout->addLayout(buttons, 1, 0);
    setFixedSize(440, sizeHint().height());

    HookTextBox(m_path);
    connect(choose, &QPushButton::clicked, this, &ExtraForm3::chooseFile);
    connect(exportButton, &QPushButton::clicked, this, &ExtraForm3::exportMessage);
    connect(cancel, &QPushButton::clicked, this, &ExtraForm3::reject);
    m_path->setFocus();
}

void ExtraForm3::chooseFile()
{
    const QString path = MessageExport::chooseFile();
    if (!path.isEmpty())
        m_path->setText(path);
}

void ExtraForm3::exportMessage()
{
    // The message is the main window's; without one there is nothing to export.
    Composer *composer = mainComposer();
    if (!composer)
        return;
    MessageExport::run(*composer, m_path->text(), m_noHeaders->isChecked());
    if (m_path->text().isEmpty())
        m_path->setFocus();
}

void ExtraForm3::done(int result)
{
    UnhookTextBox(m_path);
    QDialog::done(result);
}
