#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// The icons and button sets of the program's message boxes.
enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// A file dialog request. `filter` uses Qt's form: "HTML Files (*.htm *.html);;All Files (*)".
struct FileDialogRequest
{
    QString title;
    QString filter;
    QString folder;      // initial folder, may be empty
    QString fileName;    // proposed file name, may be empty
    QString defaultSuffix;   // added to a chosen name that has no extension

    // The name a save dialog returns for `typed`: with the default suffix when the
    // file name has no extension of its own.
    QString withDefaultSuffix(const QString &typed) const
    {
        if (typed.isEmpty() || defaultSuffix.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
            return typed;
        return typed + u'.' + defaultSuffix;
    }
};

// Everything the program asks of the user, or of the desktop, goes through this seam
// so that windows can be driven by tests with scripted answers.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // A modal message box; the caption defaults to the program's title "Postrider".
    virtual MessageAnswer messageBox(const QString &text, MessageIcon icon,
                                     MessageButtons buttons = MessageButtons::Ok,
                                     const QString &caption = QStringLiteral("Postrider"),
                                     MessageAnswer defaultAnswer = MessageAnswer::Ok) = 0;

    // File dialogs return the chosen path, or an empty text when cancelled.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QStringList openFileNames(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
    virtual QString folderName(const QString &title, const QString &folder = QString()) = 0;

    // The print dialog for a printer the caller has set up; false when cancelled.
    virtual bool printDialog(QPrinter *printer) = 0;

    // Opens a file, folder or address with the desktop's default program and returns
    // at once; `failed` is called, maybe much later, when the desktop could not.
    virtual void openWithDefaultProgram(const QString &pathOrUrl,
                                        std::function<void()> failed) = 0;

    // The window that dialogs open over; may be null.
    void setParentWindow(QWidget *window) { m_parent = window; }
    QWidget *parentWindow() const { return m_parent; }

private:
    QWidget *m_parent = nullptr;
};
