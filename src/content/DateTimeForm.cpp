/*
 * Fills two lists side by side with the date and time texts of one moment and, on OK, pastes the
 * picked date and time into the editor as one text. The constructor does the clock reading and
 * formatting; accept only reads back the item texts, so what is pasted is exactly what the lists
 * showed. A missing choice keeps the dialog open, and the date is asked for before the time.
 */
#include "content/DateTimeForm.h"

#include "components/htmledit/EditorDocument.h"
#include "content/ContentDialog.h"
#include "content/DateTime.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

DateTimeForm::DateTimeForm(EditorDocument &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    SetUpContentDialog(this, "DateTimeForm", QStringLiteral("Insert Date and Time"),
                       QStringLiteral("Message Options.htm"));
    m_dates = new QListWidget(this);
    m_dates->setObjectName(QStringLiteral("DateListBox"));
    m_times = new QListWidget(this);
    m_times->setObjectName(QStringLiteral("TimeListBox"));
    // One reading of the clock for all eight: the dialog inserts the moment at which
    // it was opened, however long the user takes.
    const QDateTime moment = DateTime::now();
    const QLocale locale;
    for (int format = 1; format <= 4; ++format) {
        m_dates->addItem(DateTime::dateText(format, moment, locale));
        m_times->addItem(DateTime::timeText(format, moment, locale));
    }
    // Start without a choice in both lists, so that OK cannot paste a format the user never
    // picked.
    m_dates->setCurrentRow(-1);
    m_times->setCurrentRow(-1);
    m_dates->setFocus(Qt::OtherFocusReason);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available Formats:"), this), 0, 0, 1, 2);
    layout->addWidget(m_dates, 1, 0);
    layout->addWidget(m_times, 1, 1);
    layout->addLayout(OkCancelRow(this), 2, 0, 1, 2);
    resize(440, 220);
}

void DateTimeForm::accept()
{
    const QListWidgetItem *date = m_dates->currentItem();
    // A row can be current without being selected, for instance after the list gets the focus, so
    // a current item alone is not enough.
    if (!date || !date->isSelected()) {
        RefuseAndFocus(this, QStringLiteral("Please select date format."),
                       QStringLiteral("DateListBox"));
        return;
    }
    const QListWidgetItem *time = m_times->currentItem();
    if (!time || !time->isSelected()) {
        RefuseAndFocus(this, QStringLiteral("Please select time format."),
                       QStringLiteral("TimeListBox"));
        return;
    }
    m_document.pasteHTML(date->text() + QStringLiteral(" - ") + time->text());
    QDialog::accept();
}
