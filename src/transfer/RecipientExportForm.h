#pragma once

#include "transfer/ExportFieldList.h"
#include "transfer/ExportRun.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

// "Export Recipients": the group, the output file and what each line holds, either the
// address alone or the marked fields in the order of the field list. The field list's
// rules live in ExportFieldList, the run in ExportRun.
class RecipientExportForm : public QDialog
{
    Q_OBJECT
public:
    explicit RecipientExportForm(QWidget *parent = nullptr);

    ExportFieldList &fields() { return m_fields; }
    ExportRun &run() { return m_run; }

    // What Export hands the run.
    ExportChoice choice() const;

public slots:
    // Cancel, Esc and the close request: while a run goes on they only ask whether to
    // cancel it, and the window stays.
    void reject() override;

private:
    void load();
    void browse();
    void onlyEmailAddress();
    void selectFields();
    void showFieldList();
    void exportRecipients();
    void DisableExportControls();
    void EnableExportControls();
    void showProgress(qint64 value, qint64 maximum);

    ExportFieldList m_fields;
    ExportRun m_run;

    QLabel *m_label1;
    QComboBox *m_groups;
    QLabel *m_label2;
    QLineEdit *m_path;
    QPushButton *m_browseButton;
    QLabel *m_label3;
    QRadioButton *m_onlyEmail;
    QRadioButton *m_selectFields;
    QListWidget *m_list;
    std::array<QCheckBox *, ExportFieldList::RowCount> m_marks{};
    QPushButton *m_up;
    QPushButton *m_down;
    QLabel *m_label4;
    QComboBox *m_delimiters;
    QGroupBox *m_frame;
    QProgressBar *m_progress;
    QPushButton *m_exportButton;
    QPushButton *m_cancelButton;
};
