/*
 * Declares the import dialog, which exposes its widgets and, read-only, its import object.
 */
#pragma once

#include "messages/MessageImport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Import Mail Message": puts a stored message into the main window's message.
class ExtraForm2 : public QDialog
{
    Q_OBJECT

public:
    // The Composer goes straight to m_importRun, so the dialog cannot be built without one.
    explicit ExtraForm2(Composer &composer, QWidget *parent = nullptr);
    ~ExtraForm2() override;

    QLineEdit *FilePathTextBox() const { return m_path; }
    QPushButton *ChooseImportButton() const { return m_choose; }
    QPushButton *ImportButton() const { return m_import; }
    const MessageImport &import() const { return m_importRun; }

private:
    void choose();
    void runImport();

    MessageImport m_importRun;
    QLineEdit *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_import = nullptr;
};
