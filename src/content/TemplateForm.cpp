/*
 * Shows the list of templates with four text fields and passes the choice and the texts to
 * `TemplateInsertion`, which does the checks and changes the document. The outcome alone decides
 * what the dialog does next: close, move the focus to the refused field, or simply stay open. The
 * document is held by reference and must outlive the dialog.
 */
#include "content/TemplateForm.h"

#include "content/ContentDialog.h"
#include "content/TemplateInsertion.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

TemplateForm::TemplateForm(EditorDocument &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    SetUpContentDialog(this, "TemplateForm", QStringLiteral("Insert Email Template"),
                       QStringLiteral("Message Options.htm"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("EmailListBox"));
    m_list->addItems(TemplatePages::names());
    // No entry is chosen at the start, so an OK without a choice reaches `run` as -1 and is
    // refused.
    m_list->setCurrentRow(-1);
    m_list->setFocus(Qt::OtherFocusReason);
    // The object names given here are the ones `TemplateInsertion` returns in `focus`; a changed
    // name would no longer be found.
    const auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_company = box("CompanyTextBox");
    m_webSite = box("WebSiteTextBox");
    m_email = box("EmailTextBox");
    m_subject = box("SubjectTextBox");

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available Templates:"), this), 0, 0, 1, 2);
    layout->addWidget(m_list, 1, 0, 1, 2);
    const struct
    {
        const char *label;
        QLineEdit *edit;
    } rows[] = {{"Company :", m_company},
                {"Web Site :", m_webSite},
                {"Unsubscribe Email :", m_email},
                {"Unsubscribe Subject :", m_subject}};
    int r = 2;
    for (const auto &row : rows) {
        layout->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, 0);
        layout->addWidget(row.edit, r, 1);
        ++r;
    }
    layout->addLayout(OkCancelRow(this), r, 0, 1, 2);
    // Room for five entries plus the frame above and below: a row of 18 with a frame of 1 gives 90
    // + 2 + 4 = 96. The list must be filled before this, since the height is taken from its first
    // row.
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * 5 + 2 * m_list->frameWidth() + 4);
    resize(380, sizeHint().height());

    // A double click on an entry is OK.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TemplateForm::accept);
}

void TemplateForm::accept()
{
    const QListWidgetItem *chosen = m_list->currentItem();
    // The current item can be unselected, for instance after a Ctrl+click, so being current is not
    // enough to count as chosen.
    const int index = chosen && chosen->isSelected() ? m_list->row(chosen) : -1;
    const TemplateInsertion::Result result = TemplateInsertion(m_document).run(
        index, {m_company->text(), m_webSite->text(), m_email->text(), m_subject->text()});
    switch (result.outcome) {
    case TemplateInsertion::Outcome::Inserted:
        QDialog::accept();
        break;
    case TemplateInsertion::Outcome::Refused:
        FocusControl(this, result.focus);
        break;
    // The user stopped at the save step, so the dialog stays open with its texts for another try.
    case TemplateInsertion::Outcome::Kept:
        break;
    }
}
