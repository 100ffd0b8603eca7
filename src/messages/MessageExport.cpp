/*
 * Builds the composer's message in a local SMTP component, checks that it came out whole, and only
 * then touches the target file. Each failure ends the run with one message box, and nothing is
 * written before the build has passed. Success is reported together with a note on pictures that
 * were left out, if there are any.
 */
#include "messages/MessageExport.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/MessageAssembly.h"
#include "sending/MessageBuild.h"
#include "sending/WriteSendStatus.h"

#include <QDir>
#include <QFileInfo>

MessageExport::Outcome MessageExport::run(const QString &path, bool noSenderHeaders)
{
    UserPrompts &prompts = Platform::prompts();
    if (path.isEmpty()) {
        prompts.messageBox(QStringLiteral("Please specify a file."), MessageIcon::Exclamation);
        return Outcome::NoFile;
    }

    SmtpComponent smtp;
    const std::optional<int> imported = MessageBuild::BuildMessage(smtp, m_composer);
    if (noSenderHeaders)
        smtp.setOptionFlags(SmtpComponent::NoSenderReceiverHeaders);

    // A message without its body, or one that cannot be built, is no export: the
    // file that was there stays as it was.
    QString failure;
    int built = SmtpComponent::Ok;
    // This status has its own text and must be tested first, as the general import branch below
    // would catch it too.
    if (imported == MessageAssembly::DocumentUnread) {
        prompts.messageBox(MessageAssembly::UnreadText(m_composer.editor()),
                           MessageIcon::Exclamation);
        return Outcome::Failed;
    }
    // An import status with no text of its own falls back to the general status row. Without a
    // failed import, the message bytes decide.
    if (imported && *imported != SmtpComponent::ImportOk) {
        failure = MessageAssembly::ImportFailureText(*imported);
        if (failure.isEmpty())
            failure = WriteSendStatus::statusRow(*imported);
    } else if (smtp.messageBytes(&built).isEmpty() || built != SmtpComponent::Ok) {
        // Empty bytes with an Ok status are still a failure; Exception stands in, so that the user
        // is not shown the text for success.
        failure = WriteSendStatus::statusRow(built == SmtpComponent::Ok ? SmtpComponent::Exception
                                                                         : built);
    }
    if (!failure.isEmpty()) {
        prompts.messageBox(QStringLiteral("The message could not be built.\r\n") + failure,
                           MessageIcon::Exclamation);
        return Outcome::Failed;
    }

    // A write-protected file stays as it is: only the locked-file question of the
    // file chooser unlocks it.
    const QFileInfo target(path);
    // A path that does not exist yet is not locked, while a folder of that name is. The owner's
    // write bit is tested besides isWritable, because an account with full rights may write to a
    // file whose bit is off.
    const bool locked = target.exists()
        && (!target.isFile() || !target.isWritable()
            || !target.permissions().testFlag(QFileDevice::WriteOwner));
    // A locked target ends the test early, so SaveMessage is not called for it.
    if (locked || smtp.SaveMessage(path) != SmtpComponent::Ok) {
        QString text = QStringLiteral("The message could not be saved to \"%1\".")
                           .arg(QDir::toNativeSeparators(path));
        if (!locked && !smtp.saveError().isEmpty())
            text += QStringLiteral("\r\n") + smtp.saveError();
        prompts.messageBox(text, MessageIcon::Exclamation);
        return Outcome::Failed;
    }

    QString completed = QStringLiteral("Export process has been completed.");
    if (const QString left = MessageAssembly::PicturesLeftOutText(smtp); !left.isEmpty())
        completed += QStringLiteral("\r\n") + left;
    prompts.messageBox(completed, MessageIcon::Information);
    return Outcome::Exported;
}
