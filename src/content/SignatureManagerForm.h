#pragma once

#include <QDialog>

#include <memory>

class HtmlEditor;
class QCheckBox;
class SignatureManager;

// "Signature Manager": the signature page in an editor of its own and the switch
// that makes new documents start from it, kept in the section "Signature".
class SignatureManagerForm : public QDialog
{
    Q_OBJECT

public:
    explicit SignatureManagerForm(QWidget *parent = nullptr);
    ~SignatureManagerForm() override;

    HtmlEditor *editor() const { return m_editor; }
    QCheckBox *signatureCheckBox() const { return m_check; }

public slots:
    void accept() override;
    void reset();

private:
    HtmlEditor *m_editor;
    QCheckBox *m_check;
    std::unique_ptr<SignatureManager> m_manager;
};
