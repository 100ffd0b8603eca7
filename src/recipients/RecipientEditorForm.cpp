#include "recipients/RecipientEditorForm.h"

#include "recipients/RecipientDialogFrame.h"
#include "recipients/RecipientSuggestions.h"
#include "platform/DialogFrame.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct FieldInput
{
    const char *label;
    const char *name;
};

constexpr std::array<FieldInput, 18> Fields{{
    {"Email :", "EmailTextBox"},
    {"Title :", "TitleComboBox"},
    {"First Name :", "FirstNameTextBox"},
    {"Last Name :", "LastNameTextBox"},
    {"Country :", "CountryComboBox"},
    {"State :", "StateComboBox"},
    {"City :", "CityTextBox"},
    {"Address 1 :", "Address1TextBox"},
    {"Address 2 :", "Address2TextBox"},
    {"ZIP Code :", "ZIPTextBox"},
    {"Phone :", "PhoneTextBox"},
    {"Fax :", "FaxTextBox"},
    {"Company :", "CompanyTextBox"},
    {"Job Title :", "JobTextBox"},
    {"Web Site :", "SiteTextBox"},
    {"Additional Field  1 :", "Add1TextBox"},
    {"Additional Field  2 :", "Add2TextBox"},
    {"Additional Field  3 :", "Add3TextBox"},
}};

constexpr int TitleField = 1;
constexpr int CountryField = 4;
constexpr int StateField = 5;
constexpr int MaxFieldLength = 128;

} // namespace

RecipientEditorForm::RecipientEditorForm(RecipientEditor::Mode mode, const QString &group,
                                         const QString &sourceEmail, QWidget *parent)
    : QDialog(parent), m_editor(mode, group, sourceEmail)
{
    setObjectName(mode == RecipientEditor::Mode::Add ? QStringLiteral("RecipientAddForm")
                                                     : QStringLiteral("RecipientModifyForm"));
    setWindowTitle(m_editor.caption());
    setUpRecipientDialog(this);
    // The designed layout: eighteen rows 28 pixels apart in a group box, inputs at
    // x 68 (x 100 for the additional fields). Where the labels' font is wider than the
    // one it was drawn for, the inputs move right and the dialog grows with them, so no
    // label is covered.
    int mainLabels = 0;
    int additionalLabels = 0;
    for (int k = 0; k < 18; ++k) {
        int &widest = k >= 15 ? additionalLabels : mainLabels;
        widest = qMax(widest, fontMetrics().horizontalAdvance(
                                  QString::fromLatin1(Fields[size_t(k)].label)));
    }
    const int mainX = qMax(68, 6 + mainLabels + 6);
    const int additionalX = qMax(100, 6 + additionalLabels + 6);
    const int grow = qMax(mainX - 68, additionalX - 100);
    setFixedSize(312 + grow, 560);

    auto *box = new QGroupBox(this);
    box->setGeometry(4, 4, 303 + grow, 520);
    for (int k = 0; k < 18; ++k) {
        const int y = 28 * (k + 1) - 14;
        auto *label = new QLabel(QString::fromLatin1(Fields[size_t(k)].label), box);
        label->move(6, y + 4);
        label->adjustSize();
        const bool additional = k >= 15;
        const int x = additional ? additionalX : mainX;
        // Every input but the title's ends where the designed ones do.
        int width = 297 + grow - x;
        QWidget *input = nullptr;
        if (k == TitleField || k == CountryField || k == StateField) {
            auto *combo = new QComboBox(box);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->lineEdit()->setMaxLength(MaxFieldLength);
            // Keys reach the box first, which hands them to its line edit.
            combo->installEventFilter(this);
            combo->lineEdit()->installEventFilter(this);
            if (k == TitleField)
                width = 67;
            input = combo;
        } else {
            auto *text = new QLineEdit(box);
            text->setMaxLength(MaxFieldLength);
            input = text;
        }
        input->setObjectName(QString::fromLatin1(Fields[size_t(k)].name));
        input->setGeometry(x, y, width, 21);
        m_inputs[size_t(k)] = input;
    }
    comboBox(TitleField)->addItems(RecipientSuggestions::titles());
    comboBox(CountryField)->addItems(RecipientSuggestions::countries());
    comboBox(StateField)->addItems(RecipientSuggestions::states());
    for (int k : {TitleField, CountryField, StateField})
        comboBox(k)->setCurrentIndex(-1);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setGeometry(68 + grow / 2, 530, 84, 23);
    m_ok->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    cancel->setGeometry(160 + grow / 2, 530, 84, 23);
    for (int k = 1; k < 18; ++k)
        setTabOrder(m_inputs[size_t(k - 1)], m_inputs[size_t(k)]);
    setTabOrder(m_inputs[17], m_ok);
    setTabOrder(m_ok, cancel);

    connect(m_ok, &QPushButton::clicked, this, &RecipientEditorForm::accept);
    connect(cancel, &QPushButton::clicked, this, &RecipientEditorForm::reject);

    if (mode == RecipientEditor::Mode::Modify) {
        const QStringList texts = m_editor.load();
        for (int k = 0; k < 18; ++k)
            setFieldText(k, texts.at(k));
        // The recipient is no longer stored: OK has nothing it may write.
        m_ok->setEnabled(m_editor.hasRecipient());
    }
    m_inputs[0]->setFocus();
}

QComboBox *RecipientEditorForm::comboBox(int field) const
{
    return qobject_cast<QComboBox *>(m_inputs[size_t(field)]);
}

QStringList RecipientEditorForm::fieldTexts() const
{
    QStringList texts;
    for (QWidget *input : m_inputs) {
        if (auto *combo = qobject_cast<QComboBox *>(input))
            texts << combo->currentText();
        else
            texts << static_cast<QLineEdit *>(input)->text();
    }
    return texts;
}

void RecipientEditorForm::setFieldText(int field, const QString &text)
{
    if (auto *combo = comboBox(field)) {
        // The stored text shows whether or not it is a list item; none is selected.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    } else {
        static_cast<QLineEdit *>(m_inputs[size_t(field)])->setText(text);
    }
}

void RecipientEditorForm::accept()
{
    switch (m_editor.accept(fieldTexts())) {
    case RecipientEditor::Outcome::Done:
        QDialog::accept();
        break;
    case RecipientEditor::Outcome::RefusedFocusEmail:
        m_inputs[0]->setFocus();
        break;
    case RecipientEditor::Outcome::Refused:
        break;
    }
}

bool RecipientEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    // A box completing a typed country takes Enter for the completion and keeps
    // it from the dialog; Enter in any field is OK, the completed text with it.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (m_ok->isEnabled())
                m_ok->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
