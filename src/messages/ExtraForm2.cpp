#include "messages/ExtraForm2.h"

#include "messages/MessageDialogFrame.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ExtraForm2::ExtraForm2(Composer &composer, QWidget *parent)
    : QDialog(parent), m_importRun(composer)
{
    setObjectName(QStringLiteral("ExtraForm2"));
    setWindowTitle(QStringLiteral("Import Mail Message"));
    MessageDialogFrame::setUp(this, QStringLiteral("Extra Tools 3.htm"));

    auto *group = new QGroupBox(QStringLiteral("Message File"), this);
    m_path = MessageDialogFrame::pathBox("FilePathTextBox", group);
    m_choose = MessageDialogFrame::button("ChooseImportButton", QStringLiteral("..."), group);
    m_choose->setFixedWidth(32);
    auto *row = new QHBoxLayout(group);
    row->addWidget(m_path);
    row->addWidget(m_choose);

    m_import = MessageDialogFrame::button("ImportButton", QStringLiteral("Import"), this);
    m_import->setDefault(true);
    auto *cancel = MessageDialogFrame::button("CancelButton", QStringLiteral("Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    HookTextBox(m_path);
    connect(m_choose, &QPushButton::clicked, this, &ExtraForm2::choose);
    connect(m_import, &QPushButton::clicked, this, &ExtraForm2::runImport);
    connect(cancel, &QPushButton::clicked, this, &ExtraForm2::reject);
}

ExtraForm2::~ExtraForm2()
{
    UnhookTextBox(m_path);
}

void ExtraForm2::choose()
{
    const QString path = Platform::prompts().openFileName(
        MessageDialogFrame::messageFileRequest(QStringLiteral("Import Mail Message")));
    if (!path.isEmpty())
        m_path->setText(path);
}

void ExtraForm2::runImport()
{
    if (m_importRun.run(m_path->text()) == MessageImport::Outcome::NoFile)
        m_path->setFocus();
}
