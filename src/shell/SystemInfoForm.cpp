/*
 * Builds a dialog with one row for each label and value pair from SystemFacts::facts() and an OK
 * button that accepts it. All the work is done in the constructor, so the facts are read once per
 * dialog and do not change while it is open.
 */
#include "shell/SystemInfoForm.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "shell/SystemFacts.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SystemInfoForm::SystemInfoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemInfoForm"));
    setWindowTitle(QStringLiteral("System Information"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ApplyDialogStyle(this);

    auto *facts = new QFormLayout;
    facts->setLabelAlignment(Qt::AlignLeft);
    for (const auto &[label, value] : SystemFacts::facts()) {
        auto *text = new QLabel(value, this);
        // Read from the system's files: shown as text, never as markup.
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        text->setMinimumWidth(340);
        facts->addRow(label + QStringLiteral(" :"), text);
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog takes its size from the layout and cannot be resized by hand, so the 340 pixel
    // minimum above is what keeps wrapped values readable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    InstallHelpKey(this, QStringLiteral("Welcome.htm"));
}
