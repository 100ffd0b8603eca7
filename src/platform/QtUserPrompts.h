/*
 * Declares the on-screen implementation of UserPrompts, with no fields of its own: a question
 * travels whole in the arguments of one call and its answer in the return value, except that
 * openWithDefaultProgram returns nothing and takes a callback for failure.
 */
#pragma once

#include "platform/UserPrompts.h"

// The real prompts: Qt's message boxes and dialogs, and QDesktopServices.
class QtUserPrompts : public UserPrompts
{
public:
    MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons,
                             const QString &caption, MessageAnswer defaultAnswer) override;
    QString openFileName(const FileDialogRequest &request) override;
    QStringList openFileNames(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString folderName(const QString &title, const QString &folder) override;
    bool printDialog(QPrinter *printer) override;
    void openWithDefaultProgram(const QString &pathOrUrl,
                                std::function<void()> failed) override;
};
