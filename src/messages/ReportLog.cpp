/*
 * Saves a report as a text file or prints it, asking the user on the way. Both paths turn down an
 * empty report first and return false when the user backs out as well as on failure. Saving brings
 * line ends to CR LF, while printing brings them to a plain LF and puts a heading above the text.
 * The printer object is shared by all calls.
 */
#include "messages/ReportLog.h"

#include "platform/FileSave.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// Text files of the program end their lines in CR LF; a CR already in place stays.
QByteArray withCrLf(const QString &text)
{
    QString out;
    // Room for one added CR per 16 characters; a text with shorter lines still fits, as the string
    // grows.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "a\nb\r\nc" becomes "a\r\nb\r\nc". The test for i == 0 keeps the look back from reading
        // before the start.
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += text[i];
    }
    return out.toUtf8();
}

} // namespace

bool ReportLog::save(const QString &report)
{
    UserPrompts &prompts = Platform::prompts();
    if (report.isEmpty()) {
        prompts.messageBox(QStringLiteral("There is no data to save."), MessageIcon::Exclamation);
        return false;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Save");
    request.filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    request.folder = QDir::homePath();
    const QString path = prompts.saveFileName(request);
    // An empty path means that no file was chosen; the unlock question is then not asked.
    if (path.isEmpty() || !ConfirmUnlockOutputFile(path))
        return false;

    const FileSave::Result saved = FileSave::write(path, withCrLf(report) + "\r\n");
    if (saved)
        return true;
    // A log that silently failed to save would be lost without the user knowing.
    prompts.messageBox(QStringLiteral("The log could not be saved to \"%1\".\r\n%2")
                           .arg(QDir::toNativeSeparators(path), saved.error),
                       MessageIcon::Exclamation);
    return false;
}

bool ReportLog::print(const QString &report)
{
    UserPrompts &prompts = Platform::prompts();
    if (report.isEmpty()) {
        prompts.messageBox(QStringLiteral("There is no data to print."), MessageIcon::Exclamation);
        return false;
    }
    const MessageAnswer answer = prompts.messageBox(
        QStringLiteral("Please consider your environmental responsibility before printing.\r\n"
                       "Do you still want to print this document?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::Yes);
    if (answer != MessageAnswer::Yes)
        return false;
    // The same printer each time, so what the user sets in the dialog is still there at the next
    // print.
    QPrinter &target = printer();
    if (!prompts.printDialog(&target))
        return false;

    QTextDocument document;
    // Set as plain text, so markup characters in a report are printed as they are.
    document.setPlainText(printedText(report));
    document.print(&target);
    return target.printerState() != QPrinter::Error;
}

QString ReportLog::printedText(const QString &report)
{
    // The dashes and the report go in with one last call that fills both places at once. A "%1"
    // inside the report therefore stays as it is, which it would not if another arg call followed.
    return QStringLiteral("Brisvane Postrider Lindel %1.%2\n%3\n%4")
        .arg(POSTRIDER_VERSION_MAJOR)
        .arg(POSTRIDER_VERSION_MINOR)
        .arg(QString(36, QLatin1Char('-')), displayText(report));
}

QString ReportLog::displayText(const QString &report)
{
    // A run of CRs before an LF counts as one line end, and a CR without an LF as one of its own:
    // "a\r\r\nb\rc" becomes "a\nb\nc".
    static const QRegularExpression lineEnd(QStringLiteral("\r*\n|\r"));
    QString text = report;
    return text.replace(lineEnd, QStringLiteral("\n"));
}

QPrinter &ReportLog::printer()
{
    // Created at the first call and kept until the program ends; the application object must exist
    // by then.
    static QPrinter programPrinter(QPrinter::HighResolution);
    return programPrinter;
}
