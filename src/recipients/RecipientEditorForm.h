#pragma once

#include "recipients/RecipientEditor.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

// The recipient editor: "Add Recipient" (the add form) and "Modify Recipient" (the
// modify forms of the group manager and of the search), one dialog around
// RecipientEditor. Eighteen inputs in record order.
class RecipientEditorForm : public QDialog
{
    Q_OBJECT
public:
    // Add mode works on `group`; modify mode loads the recipient of `group` whose
    // address is `sourceEmail` (column 3 of the caller's current grid row).
    RecipientEditorForm(RecipientEditor::Mode mode, const QString &group,
                        const QString &sourceEmail = {}, QWidget *parent = nullptr);

    // The input of record field `field` (0 to 17): a QLineEdit, or a QComboBox for
    // the title, the country and the state.
    QWidget *input(int field) const { return m_inputs[size_t(field)]; }
    QComboBox *comboBox(int field) const;
    QStringList fieldTexts() const;
    void setFieldText(int field, const QString &text);
    QPushButton *okButton() const { return m_ok; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RecipientEditor m_editor;
    std::array<QWidget *, 18> m_inputs{};
    QPushButton *m_ok;
};
