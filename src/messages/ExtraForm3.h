/*
 * Declares the export dialog, which exposes its widgets but keeps its export object to itself.
 */
#pragma once

#include "messages/MessageExport.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Export Mail Message": saves the message being written as a message file.
class ExtraForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraForm3(Composer &composer, QWidget *parent = nullptr);
    ~ExtraForm3() override;

    QLineEdit *FilePathTextBox() const { return m_path; }
    QPushButton *ChooseExportButton() const { return m_choose; }
    QCheckBox *HeaderCheckBox() const { return m_headers; }
    QPushButton *ExportButton() const { return m_export; }

private:
    void choose();
    void runExport();

    // Built from the Composer in the constructor's initializer list, so it is ready before a
    // button can call runExport().
    MessageExport m_exportRun;
    QLineEdit *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QCheckBox *m_headers = nullptr;
    QPushButton *m_export = nullptr;
};
