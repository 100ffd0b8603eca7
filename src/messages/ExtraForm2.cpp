/*
 * Builds the import dialog and passes the chosen path to a MessageImport made with the caller's
 * Composer. choose() only fills the path box; the import starts when the Import button calls
 * runImport(), which reads the path back from that box. Neither closes the window.
 */
#include "messages/ExtraForm2.h"

#include "messages/MessageDialogFrame.h"
#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ExtraForm2::ExtraForm2(Composer &composer, QWidget *parent)
    : QDialog(parent), m_importRun(composer)
{
    setObjectName(QStringLiteral("ExtraForm2"));
    setWindowTitle(QStringLiteral("Import Mail Message"));
    SetUpFixedDialog(this, QStringLiteral("Extra Tools 3.htm"));

    // Sets m_path and m_choose, null until now, so this must precede the hook and connect calls.
    QGroupBox *group = MessageDialogFrame::pathGroup(QStringLiteral("Message File"),
                                                     "FilePathTextBox", "ChooseImportButton",
                                                     this, m_path, m_choose);
    m_import = DialogButton("ImportButton", QStringLiteral("Import"), this);
    m_import->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(MessageDialogFrame::buttonRow({m_import, cancel}));
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    HookTextBox(m_path);
    connect(m_choose, &QPushButton::clicked, this, &ExtraForm2::choose);
    connect(m_import, &QPushButton::clicked, this, &ExtraForm2::runImport);
    connect(cancel, &QPushButton::clicked, this, &ExtraForm2::reject);
}

ExtraForm2::~ExtraForm2()
{
    // Pairs with the hook in the constructor, while the box still exists.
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
    // NoFile sends the user back to the path box; other outcomes change nothing in the dialog.
    if (m_importRun.run(m_path->text()) == MessageImport::Outcome::NoFile)
        m_path->setFocus();
}
