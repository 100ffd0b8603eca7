#include "messages/MessageExport.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/MessageAssembly.h"
#include "sending/MessageBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void tell(const QString &text, MessageIcon icon)
{
    Platform::prompts().messageBox(text, icon);
}

} // namespace

QString MessageExport::chooseFile()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Mail Message");
    request.filter = QStringLiteral("Email Files (*.eml);;All Files (*)");
    request.folder = QDir::homePath();
    const QString path = Platform::prompts().saveFileName(request);
    if (path.isEmpty() || !ConfirmUnlockOutputFile(path))
        return QString();
    return path;
}

bool MessageExport::run(Composer &composer, const QString &path, bool noSenderReceiverHeaders)
{
    if (path.isEmpty()) {
        tell(QStringLiteral("Please specify a file."), MessageIcon::Exclamation);
        return false;
    }
    SmtpComponent smtp;
    const std::optional<int> import = MessageBuild::BuildMessage(smtp, composer);
    if (noSenderReceiverHeaders)
        smtp.setOptionFlags(SmtpComponent::NoSenderReceiverHeaders);

    // Nothing is replaced until a whole message stands ready: a body that could not
    // be read must not cost the user the file exported before.
    if (import && *import != 0) {
        tell(QStringLiteral("The message could not be built.\r\n%1")
                 .arg(MessageAssembly::ImportFailureText(*import)),
             MessageIcon::Exclamation);
        return false;
    }
    if (QFileInfo::exists(path))
        QFile::remove(path);
    if (smtp.SaveMessage(path) != 0 || !QFileInfo::exists(path)) {
        tell(QStringLiteral("The message could not be written to \"%1\".")
                 .arg(QDir::toNativeSeparators(path)),
             MessageIcon::Exclamation);
        return false;
    }
    tell(QStringLiteral("Export process has been completed."), MessageIcon::Information);
    return true;
}
