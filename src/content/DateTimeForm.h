#pragma once

#include <QDialog>

class EditorDocument;
class QListWidget;

// "Insert Date and Time": four dates and four times, worked out once when the
// dialog opens; OK pastes the chosen pair at the caret of the message editor.
class DateTimeForm : public QDialog
{
    Q_OBJECT

public:
    explicit DateTimeForm(EditorDocument &document, QWidget *parent = nullptr);

    QListWidget *dateList() const { return m_dates; }
    QListWidget *timeList() const { return m_times; }

public slots:
    void accept() override;

private:
    EditorDocument &m_document;
    QListWidget *m_dates;
    QListWidget *m_times;
};
