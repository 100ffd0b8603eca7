#include "shell/MessagePreview.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "platform/DesktopOpener.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/MessageAssembly.h"
#include "sending/MessageBuild.h"

#include <QFile>

MessagePreview::MessagePreview(Composer &composer)
    : m_composer(composer)
{
}

QString MessagePreview::previewMessagePath()
{
    return Folders::tempFolder() + QStringLiteral("Preview.eml");
}

void MessagePreview::run()
{
    SmtpComponent smtp;
    // A message without the document it is built from is no preview of it.
    if (MessageBuild::BuildMessage(smtp, m_composer) == MessageAssembly::DocumentUnread) {
        Platform::prompts().messageBox(MessageAssembly::UnreadText(m_composer.editor()),
                                       MessageIcon::Exclamation);
        return;
    }
    // The preview shows the message without them: the user is told why.
    if (const QString left = MessageAssembly::PicturesLeftOutText(smtp); !left.isEmpty())
        Platform::prompts().messageBox(left, MessageIcon::Exclamation);

    // An earlier preview's file goes first, even a write-protected one, so a
    // failed save never shows the old message.
    const QString path = previewMessagePath();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(path);
    smtp.SaveMessage(path);
    OpenWithDefaultProgram(path);
}
