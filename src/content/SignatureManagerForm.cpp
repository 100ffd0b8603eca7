/*
 * Wraps an HTML editor, a check box and three buttons in a dialog and leaves each decision about
 * the stored signature to a `SignatureManager` working on that same editor. The constructor loads
 * the page and the box's state; OK and Reset then go through the manager and close the window only
 * when it returns true. Cancel and Esc close it without asking the manager for anything.
 */
#include "content/SignatureManagerForm.h"

#include "components/htmledit/HtmlEditor.h"
#include "content/ContentDialog.h"
#include "content/SignatureManager.h"
#include "platform/DialogFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

SignatureManagerForm::SignatureManagerForm(QWidget *parent) : QDialog(parent)
{
    SetUpContentDialog(this, "SignatureManagerForm", QStringLiteral("Signature Manager"),
                       QStringLiteral("Signature Manager.htm"));
    m_editor = new HtmlEditor(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    // The same aids are off as in the message editor: the page shows as it will
    // be sent.
    m_editor->setShowBorders(false);
    m_editor->setShowDetails(false);
    m_check = new QCheckBox(QStringLiteral("Add signature to all outgoing emails"), this);
    m_check->setObjectName(QStringLiteral("SignatureCheckBox"));

    auto *ok = DialogButton("OKButton", QStringLiteral("OK"), this);
    auto *reset = DialogButton("ResetButton", QStringLiteral("Reset"), this);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(reset);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    // The manager holds a reference to the editor, so the editor must be made first. It is also
    // gone first: members are destroyed before the base class deletes the child widgets.
    m_manager = std::make_unique<SignatureManager>(*m_editor);
    m_check->setChecked(m_manager->load());

    connect(ok, &QPushButton::clicked, this, &SignatureManagerForm::accept);
    connect(reset, &QPushButton::clicked, this, &SignatureManagerForm::reset);
    connect(cancel, &QPushButton::clicked, this, &SignatureManagerForm::reject);
    // The editor's engine takes Esc for itself while it has the focus, so the
    // dialog's own Esc never comes; a window shortcut is served first.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &SignatureManagerForm::reject);
}

// Defined here because the header only forward-declares `SignatureManager`, and `unique_ptr` needs
// the complete type to delete it.
SignatureManagerForm::~SignatureManagerForm() = default;

void SignatureManagerForm::accept()
{
    if (m_manager->ok(m_check->isChecked()))
        QDialog::accept();
}

void SignatureManagerForm::reset()
{
    // Ends as rejected on purpose: this class's own `accept` would store the page again right
    // after the section was deleted.
    if (m_manager->reset())
        QDialog::reject();
}
