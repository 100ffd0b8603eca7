#pragma once

#include "platform/UserPrompts.h"

#include <QList>
#include <QQueue>

// Test double: answers from a script and records every question asked.
// A message box with no scripted answer gets its default answer; a file dialog
// with no scripted answer is cancelled.
class ScriptedPrompts : public UserPrompts
{
public:
    struct Asked
    {
        enum class Kind { Message, OpenFile, OpenFiles, SaveFile, Folder, Print, Open } kind;
        QString text;       // message text, dialog title, or opened path
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
        QString caption;
        FileDialogRequest request;
        MessageAnswer defaultAnswer = MessageAnswer::Ok;
    };

    void answerMessage(MessageAnswer answer) { m_messageAnswers.enqueue(answer); }
    void answerFile(const QString &path) { m_fileAnswers.enqueue(path); }
    void answerPrint(bool accepted) { m_printAnswers.enqueue(accepted); }
    void setOpenResult(bool ok) { m_openResult = ok; }

    const QList<Asked> &asked() const { return m_asked; }
    QStringList messages() const;   // the texts of the message boxes, in order
    QStringList opened() const;     // what openWithDefaultProgram was asked to open
    void clear();

    MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons,
                             const QString &caption, MessageAnswer defaultAnswer) override;
    QString openFileName(const FileDialogRequest &request) override;
    QStringList openFileNames(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString folderName(const QString &title, const QString &folder) override;
    bool printDialog(QPrinter *printer) override;
    // Fails at once, through `failed`, after setOpenResult(false).
    void openWithDefaultProgram(const QString &pathOrUrl,
                                std::function<void()> failed) override;

private:
    QList<Asked> m_asked;
    QQueue<MessageAnswer> m_messageAnswers;
    QQueue<QString> m_fileAnswers;
    QQueue<bool> m_printAnswers;
    bool m_openResult = true;
};
