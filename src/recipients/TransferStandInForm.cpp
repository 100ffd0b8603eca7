/*
 * Builds a small fixed-size dialog with the given caption, whose Close button ends it as rejected.
 */
#include "recipients/TransferStandInForm.h"

#include "recipients/RecipientDialogFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

TransferStandInForm::TransferStandInForm(const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setUpRecipientDialog(this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    auto *layout = new QVBoxLayout(this);
    // The stretch takes the spare height and keeps the button at the bottom.
    layout->addStretch();
    layout->addWidget(close, 0, Qt::AlignHCenter);
    setFixedSize(320, 120);
    connect(close, &QPushButton::clicked, this, &TransferStandInForm::reject);
}
