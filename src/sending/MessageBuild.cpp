/*
 * Fills the SMTP component with one message: the thread mode and sender first, then the group as
 * recipient, the subject, the remaining session settings, and last the attachments and body. Every
 * step writes into the same component, so nothing is held here between calls.
 */
#include "sending/MessageBuild.h"

#include "components/smtp/SmtpComponent.h"
#include "sending/MergeTokens.h"
#include "sending/MessageAssembly.h"
#include "sending/SessionConfiguration.h"
#include "platform/Composer.h"

std::optional<int> MessageBuild::BuildMessage(SmtpComponent &smtp, Composer &composer)
{
    SessionConfiguration::applyThreadMode(smtp);
    SessionConfiguration::applySender(smtp);
    // The group's name stands as both name and address; its members are not read.
    const QString group = composer.toGroup();
    smtp.AddRecipient(group, group, SmtpComponent::To);
    MergeTokens::SetMessageSubject(smtp, composer.subject());
    SessionConfiguration::applyContentEncoding(smtp);
    SessionConfiguration::applyCharSet(smtp);
    SessionConfiguration::applyWrapLength(smtp);
    SessionConfiguration::applyMailer(smtp);
    SessionConfiguration::applyBoundary(smtp);
    SessionConfiguration::applyPriority(smtp, composer.priority());
    SessionConfiguration::applyReadReceipt(smtp, composer.readReceipt());
    MessageAssembly::AddComposerAttachments(smtp, composer);
    // An empty result passes through unchanged, so a caller can tell "no import" from a status of
    // 0.
    return MessageAssembly::SetComposerBody(smtp, composer);
}
