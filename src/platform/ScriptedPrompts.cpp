/*
 * Plays the user's part without showing anything. Each prompt first appends what it was asked to
 * m_asked, then takes the next answer from the queue for its kind, so answers must be queued
 * before the code under test runs. The four file and folder prompts share one queue, and their
 * answers are used up in the order of the calls, whichever dialog asks.
 */
#include "platform/ScriptedPrompts.h"

QStringList ScriptedPrompts::messages() const
{
    QStringList texts;
    for (const Asked &a : m_asked)
        if (a.kind == Asked::Kind::Message)
            texts << a.text;
    return texts;
}

QStringList ScriptedPrompts::opened() const
{
    QStringList texts;
    for (const Asked &a : m_asked)
        if (a.kind == Asked::Kind::Open)
            texts << a.text;
    return texts;
}

void ScriptedPrompts::clear()
{
    m_asked.clear();
    m_messageAnswers.clear();
    m_fileAnswers.clear();
    m_printAnswers.clear();
}

MessageAnswer ScriptedPrompts::messageBox(const QString &text, MessageIcon icon,
                                          MessageButtons buttons, const QString &caption,
                                          MessageAnswer defaultAnswer)
{
    // The values follow the field order of Asked, so a field added in the middle shifts them here
    // and in the other prompts.
    m_asked.append({Asked::Kind::Message, text, icon, buttons, caption, {}, defaultAnswer});
    return m_messageAnswers.isEmpty() ? defaultAnswer : m_messageAnswers.dequeue();
}

QString ScriptedPrompts::openFileName(const FileDialogRequest &request)
{
    m_asked.append({Asked::Kind::OpenFile, request.title, {}, {}, {}, request});
    return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.dequeue();
}

QStringList ScriptedPrompts::openFileNames(const FileDialogRequest &request)
{
    m_asked.append({Asked::Kind::OpenFiles, request.title, {}, {}, {}, request});
    if (m_fileAnswers.isEmpty())
        return {};
    // One queued answer carries the whole selection, names parted by newlines: "a.txt\nb.txt"
    // gives two. An empty answer is tested first, since splitting it would give a list with one
    // empty name.
    const QString answer = m_fileAnswers.dequeue();
    return answer.isEmpty() ? QStringList() : answer.split(u'\n');
}

QString ScriptedPrompts::saveFileName(const FileDialogRequest &request)
{
    m_asked.append({Asked::Kind::SaveFile, request.title, {}, {}, {}, request});
    // As the real dialog does, the scripted name gets the default suffix.
    return m_fileAnswers.isEmpty() ? QString()
                                   : request.withDefaultSuffix(m_fileAnswers.dequeue());
}

QString ScriptedPrompts::folderName(const QString &title, const QString &folder)
{
    // The plain arguments are put into a request so that the starting folder is recorded too.
    FileDialogRequest request;
    request.title = title;
    request.folder = folder;
    m_asked.append({Asked::Kind::Folder, title, {}, {}, {}, request});
    return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.dequeue();
}

bool ScriptedPrompts::printDialog(QPrinter *)
{
    m_asked.append({Asked::Kind::Print, QString(), {}, {}, {}, {}});
    // Without a scripted answer the print dialog counts as cancelled.
    return m_printAnswers.isEmpty() ? false : m_printAnswers.dequeue();
}

void ScriptedPrompts::openWithDefaultProgram(const QString &pathOrUrl,
                                             std::function<void()> failed)
{
    m_asked.append({Asked::Kind::Open, pathOrUrl, {}, {}, {}, {}});
    // Calling an empty std::function throws, so a caller may pass none.
    if (!m_openResult && failed)
        failed();
}
