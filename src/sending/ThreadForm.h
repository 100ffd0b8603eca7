#pragma once

#include <QDialog>

class QButtonGroup;

// "Thread Options": the thread mode of the SMTP, POP3 and IMAP4 connections. Only
// the SMTP mode is used; the others are kept and reported.
class ThreadForm : public QDialog
{
    Q_OBJECT

public:
    explicit ThreadForm(QWidget *parent = nullptr);

    void okClicked();

    static const QStringList &sections();   // "SMTP-Thread", "POP3-Thread", "IMAP4-Thread"
    static const QStringList &modes();      // "No", "Single", "Second"

private:
    QList<QButtonGroup *> m_groups;         // one per section, buttons in the order of modes()
};
