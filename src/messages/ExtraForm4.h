#pragma once

#include "messages/MessageExtraction.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Extract Mail Message": takes a stored message apart into the chosen outputs.
class ExtraForm4 : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraForm4(QWidget *parent = nullptr);
    ~ExtraForm4() override;

    QLineEdit *FilePathTextBox() const { return m_path; }
    // ExtractPath1 ... ExtractPath5, and their "..." buttons CommandButton1 ... 5.
    QLineEdit *ExtractPath(int number) const { return m_outputs.at(number - 1); }
    QPushButton *CommandButton(int number) const { return m_choosers.at(number - 1); }
    QPushButton *ChooseFolderButton() const { return m_choose; }
    QPushButton *ExtractButton() const { return m_extract; }
    QCheckBox *BodyPartCheckBox() const { return m_bodyParts; }
    QRadioButton *FormatButton(int format) const { return m_formats.at(format); }

    // The format code of the selected radio button: TEXT 0, HTML 1, RTF 2, XML 3.
    int format() const;
    const MessageExtraction &extraction() const { return m_extraction; }

private:
    void chooseMessage();
    void chooseFolder(int number);
    void chooseFile(int number);
    void runExtraction();

    MessageExtraction m_extraction;
    QLineEdit *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_extract = nullptr;
    QCheckBox *m_bodyParts = nullptr;
    QList<QRadioButton *> m_formats;
    QList<QLineEdit *> m_outputs;
    QList<QPushButton *> m_choosers;
};
