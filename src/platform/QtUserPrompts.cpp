/*
 * Shows the program's prompts with Qt's own dialogs, each on top of parentWindow(). Message boxes
 * translate the program's icons, buttons and answers to Qt's on the way in and the pressed button
 * back on the way out. File dialogs share one rule for where they start, and a cancelled one gives
 * an empty result. The dialogs are modal: each call returns only after the user has closed its
 * dialog.
 */
#include "platform/QtUserPrompts.h"

#include "platform/DesktopOpener.h"
#include "platform/DialogStyle.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>

namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Used only to choose the default button. It must stay in step with fromQtButton, which maps the
// same answers back.
QMessageBox::StandardButton toQtButton(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok: return QMessageBox::Ok;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
    case MessageAnswer::Retry: return QMessageBox::Retry;
    case MessageAnswer::Abort: return QMessageBox::Abort;
    case MessageAnswer::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

MessageAnswer fromQtButton(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    case QMessageBox::Abort: return MessageAnswer::Abort;
    case QMessageBox::Ignore: return MessageAnswer::Ignore;
    // Any result without a case of its own counts as Cancel, so an unexpected code is not taken
    // for consent.
    default: return MessageAnswer::Cancel;
    }
}

QString initialPath(const FileDialogRequest &request)
{
    // Without a folder of its own a dialog starts in the user's home folder, not
    // in whatever folder the program was started from.
    const QString folder = request.folder.isEmpty() ? QDir::homePath() : request.folder;
    // With the folder "/data", no file name gives "/data" and "a.txt" gives "/data/a.txt"; an
    // absolute file name wins and the folder is ignored.
    if (request.fileName.isEmpty())
        return folder;
    if (QFileInfo(request.fileName).isAbsolute())
        return request.fileName;
    return folder + u'/' + request.fileName;
}

} // namespace

MessageAnswer QtUserPrompts::messageBox(const QString &text, MessageIcon icon,
                                        MessageButtons buttons, const QString &caption,
                                        MessageAnswer defaultAnswer)
{
    QMessageBox box(toQtIcon(icon), caption, text, toQtButtons(buttons), parentWindow());
    // Many texts carry what a server, a file or a message said: never read as markup.
    box.setTextFormat(Qt::PlainText);
    ApplyDialogStyle(&box);
    const auto def = toQtButton(defaultAnswer);
    // The default is set only if the box has that button; asking for No in a box with Ok alone
    // leaves the choice to Qt.
    if (box.standardButtons() & def)
        box.setDefaultButton(def);
    return fromQtButton(box.exec());
}

QString QtUserPrompts::openFileName(const FileDialogRequest &request)
{
    // Cancelling gives a null string, so callers can test for an empty one.
    return QFileDialog::getOpenFileName(parentWindow(), request.title, initialPath(request),
                                        request.filter);
}

QStringList QtUserPrompts::openFileNames(const FileDialogRequest &request)
{
    return QFileDialog::getOpenFileNames(parentWindow(), request.title, initialPath(request),
                                         request.filter);
}

QString QtUserPrompts::saveFileName(const FileDialogRequest &request)
{
    // Built by hand because the static getSaveFileName takes no default suffix.
    QFileDialog dialog(parentWindow(), request.title, initialPath(request), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt adds the suffix only to a name that has none: with "txt", "report" becomes "report.txt"
    // and "report.csv" stays.
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // The test for an empty list also guards constFirst(), which needs at least one element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtUserPrompts::folderName(const QString &title, const QString &folder)
{
    // An empty folder falls back to the home folder, as in initialPath.
    return QFileDialog::getExistingDirectory(parentWindow(), title,
                                             folder.isEmpty() ? QDir::homePath() : folder);
}

bool QtUserPrompts::printDialog(QPrinter *printer)
{
    // The dialog writes the user's choices into the caller's printer, which must outlive this
    // call; print only when the result is true.
    QPrintDialog dialog(printer, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

void QtUserPrompts::openWithDefaultProgram(const QString &pathOrUrl,
                                           std::function<void()> failed)
{
    // The callback is moved on to DesktopOpener, so nothing here may use it afterwards.
    DesktopOpener::open(pathOrUrl, std::move(failed));
}
