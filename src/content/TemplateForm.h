#pragma once

#include <QDialog>

class EditorDocument;
class QLineEdit;
class QListWidget;

// "Insert Email Template": replaces the message with one of the five newsletter
// pages, filled with the company, web site and unsubscribe details typed here.
class TemplateForm : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateForm(EditorDocument &document, QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    EditorDocument &m_document;
    QListWidget *m_list;
    QLineEdit *m_company;
    QLineEdit *m_webSite;
    QLineEdit *m_email;
    QLineEdit *m_subject;
};
