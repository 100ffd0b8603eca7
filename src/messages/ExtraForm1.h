/*
 * Declares the print dialog, which holds its own MessagePrint and hands out its widgets and that
 * object through accessors.
 */
#pragma once

#include "messages/MessagePrint.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Print Mail Message": prints a stored message with a page header and margins.
class ExtraForm1 : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraForm1(QWidget *parent = nullptr);
    ~ExtraForm1() override;

    QLineEdit *FilePathTextBox() const { return m_path; }
    QPushButton *ChooseFolderButton() const { return m_choose; }
    // `format` is an index into m_formats, which the constructor has filled in the order text,
    // HTML, RTF, XML; at() needs it in range.
    QRadioButton *FormatButton(int format) const { return m_formats.at(format); }
    QLineEdit *HeaderTextBox() const { return m_header; }
    QCheckBox *CenterCheckBox() const { return m_center; }
    QCheckBox *BoldCheckBox() const { return m_bold; }
    QCheckBox *UnderlineCheckBox() const { return m_underline; }
    // The margin boxes with their up-down spinners.
    QSpinBox *LeftMarginTextBox() const { return m_margins.at(0); }
    QSpinBox *TopMarginTextBox() const { return m_margins.at(1); }
    QSpinBox *RightMarginTextBox() const { return m_margins.at(2); }
    QPushButton *PrintButton() const { return m_printButton; }
    MessagePrint &print() { return m_print; }

private:
    void choose();
    void runPrint();

    MessagePrint m_print;
    // The widget pointers do not own: the widgets belong to the dialog's Qt object tree, which
    // deletes them.
    QLineEdit *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QList<QRadioButton *> m_formats;
    QLineEdit *m_header = nullptr;
    QCheckBox *m_center = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_underline = nullptr;
    // Left, top, right; filled once by the constructor, as the accessors read fixed positions.
    QList<QSpinBox *> m_margins;
    QPushButton *m_printButton = nullptr;
};
