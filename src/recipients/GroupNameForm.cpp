#include "recipients/GroupNameForm.h"

#include "recipients/GroupNameKeyFilter.h"
#include "recipients/RecipientDialogFrame.h"
#include "platform/DialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GroupNameForm::GroupNameForm(GroupNaming::Mode mode, GroupManager &manager, QWidget *parent)
    : QDialog(parent), m_naming(mode, manager)
{
    setObjectName(mode == GroupNaming::Mode::New ? QStringLiteral("GroupNewForm")
                                                 : QStringLiteral("GroupRenameForm"));
    setWindowTitle(m_naming.caption());
    setUpRecipientDialog(this);

    auto *label = new QLabel(m_naming.label(), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("GroupNameTextBox"));
    m_name->setMaxLength(m_naming.maxLength());
    new GroupNameKeyFilter(m_name);
    m_name->setText(m_naming.initialName());
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_name, 0, 1, 1, 2);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 1, 2);
    // 4680 by 960 twips.
    setFixedSize(312, qMax(64, sizeHint().height()));

    connect(ok, &QPushButton::clicked, this, &GroupNameForm::accept);
    connect(cancel, &QPushButton::clicked, this, &GroupNameForm::reject);
}

void GroupNameForm::accept()
{
    switch (m_naming.accept(m_name->text())) {
    case GroupNaming::Outcome::Done:
        QDialog::accept();
        break;
    case GroupNaming::Outcome::RefusedFocusName:
        m_name->setFocus();
        break;
    case GroupNaming::Outcome::Refused:
        break;
    }
}
