#pragma once

#include "content/TableSetup.h"

#include <QDialog>

class QComboBox;
class QRadioButton;
class UpDownBox;

// "Table": describes an empty table; OK leaves its HTML in `TableHtml` and raises
// `TableReady` for the main window to paste.
class TableForm : public QDialog
{
    Q_OBJECT

public:
    explicit TableForm(QWidget *parent = nullptr);
    ~TableForm() override;

    // The dialog's fields as they stand.
    TableSetup setup() const;

public slots:
    void accept() override;
    void reject() override;

private:
    QComboBox *m_align;
    UpDownBox *m_border;
    UpDownBox *m_spacing;
    UpDownBox *m_padding;
    UpDownBox *m_rows;
    UpDownBox *m_columns;
    UpDownBox *m_width;
    QRadioButton *m_pixels;
    QRadioButton *m_percent;
};
