/*
 * Serves the message straight from the main window's controls, fetched through the form's
 * accessors on each call. No copy is kept, so a getter returns what the control holds at that
 * moment and sees what a setter has just written. Format and sending method are chosen by their
 * shown text, not by index.
 */
#include "shell/MainFormComposer.h"

#include "shell/MainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

QString MainFormComposer::fromText() const
{
    return m_form.FromComboBox()->currentText();
}

void MainFormComposer::setFromEntry(const QString &entry)
{
    QComboBox *box = m_form.FromComboBox();
    // The old entries go first, so the box ends with one entry at most; an empty `entry` leaves
    // none.
    box->clear();
    if (!entry.isEmpty()) {
        box->addItem(entry);
        box->setCurrentIndex(0);
    }
}

QString MainFormComposer::toGroup() const
{
    return m_form.ToComboBox()->currentText();
}

QString MainFormComposer::subject() const
{
    return m_form.SubjectTextBox()->text();
}

void MainFormComposer::setSubject(const QString &subject)
{
    m_form.SubjectTextBox()->setText(subject);
}

QString MainFormComposer::format() const
{
    return m_form.FormatComboBox()->currentText();
}

void MainFormComposer::setFormat(const QString &format)
{
    QComboBox *box = m_form.FormatComboBox();
    // A text the list lacks gives -1, which leaves no entry chosen.
    box->setCurrentIndex(box->findText(format));
}

QString MainFormComposer::priority() const
{
    return m_form.PriorityComboBox()->currentText();
}

bool MainFormComposer::readReceipt() const
{
    return m_form.RRRCheckBox()->isChecked();
}

QStringList MainFormComposer::attachments() const
{
    QStringList paths;
    const QComboBox *box = m_form.AttachmentComboBox();
    // Each path in the box is an attachment, not just the current one.
    for (int i = 0; i < box->count(); ++i)
        paths << box->itemText(i);
    return paths;
}

void MainFormComposer::setAttachments(const QStringList &paths)
{
    QComboBox *box = m_form.AttachmentComboBox();
    box->clear();
    box->addItems(paths);
    box->setCurrentIndex(paths.isEmpty() ? -1 : 0);
}

void MainFormComposer::setSendingMethod(const QString &text)
{
    QComboBox *box = m_form.SendingMethodComboBox();
    box->setCurrentIndex(box->findText(text));
}

EditorDocument &MainFormComposer::editor()
{
    return m_form.editorDocument();
}
