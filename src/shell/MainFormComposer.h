/*
 * Lets code written against Composer read and change the message without knowing the window or its
 * widgets; calls are forwarded to the form held by reference.
 */
#pragma once

#include "platform/Composer.h"

class MainForm;

// The message as the main window's controls hold it.
class MainFormComposer : public Composer
{
public:
    explicit MainFormComposer(MainForm &form) : m_form(form) {}

    QString fromText() const override;
    void setFromEntry(const QString &entry) override;
    QString toGroup() const override;
    QString subject() const override;
    void setSubject(const QString &subject) override;
    QString format() const override;
    void setFormat(const QString &format) override;
    QString priority() const override;
    bool readReceipt() const override;
    QStringList attachments() const override;
    void setAttachments(const QStringList &paths) override;
    void setSendingMethod(const QString &text) override;
    EditorDocument &editor() override;

private:
    // Not owned: the form and its controls must outlive the calls made through this object.
    MainForm &m_form;
};
