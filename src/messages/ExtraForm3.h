#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Export Mail Message": the message being composed, saved as a message file.
class ExtraForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraForm3(QWidget *parent = nullptr);

public slots:
    void chooseFile();
    void exportMessage();
    void done(int result) override;

private:
    QLineEdit *m_path;
    QCheckBox *m_noHeaders;
};
