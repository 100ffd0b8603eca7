/*
 * Decides whether a message may be sent, through a chain of tests that stops at the first one not
 * passed and names the control to focus. Missing account or group data ends the run outright,
 * while a doubtful subject or body can be confirmed with Yes. Recipients are counted through a
 * replaceable counter, and dialogs go through Platform::prompts().
 */
#include "shell/SendChecks.h"

#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"
#include "recipients/GroupCount.h"

namespace {

void refuse(const char *text)
{
    Platform::prompts().messageBox(QString::fromLatin1(text), MessageIcon::Exclamation);
}

bool confirm(const char *text)
{
    return Platform::prompts().messageBox(QString::fromLatin1(text), MessageIcon::Question,
                                          MessageButtons::YesNo, QStringLiteral("Postrider"),
                                          MessageAnswer::Yes)
           == MessageAnswer::Yes;
}

} // namespace

// An empty counter is replaced here because run() calls m_counter without testing it, and calling
// an empty std::function throws.
SendChecks::SendChecks(RecipientCounter counter)
    : m_counter(counter ? std::move(counter) : RecipientCounter([](const QString &group) {
          return CountGroupAddressesOrFailure(group);
      }))
{
}

bool SendChecks::accountComplete()
{
    return AccountSettings::accountComplete();
}

bool SendChecks::looksLikeReplyOrForward(const QString &subject)
{
    // Four characters cover the longest prefix: "re : hi" gives "RE :" and matches, while "Re[2]:
    // hi" gives "RE[2" and does not.
    const QString head = subject.left(4).toUpper();
    for (const char *prefix : {"RE:", "RE :", "FW:", "FW :"})
        if (head.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

bool SendChecks::isBlankBody(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u' ')
            continue;
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // Steps over the line feed too, so the pair counts as one break.
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

SendChecks::Focus SendChecks::run(const Message &message) const
{
    if (!accountComplete()) {
        refuse(AccountMessage);
        return Focus::EmailButton;
    }
    const auto unopened = [](const GroupCount &counted) {
        if (counted.failure.isEmpty())
            return false;
        Platform::prompts().messageBox(counted.failure + QStringLiteral("\r\n\r\n")
                                           + QLatin1String(UnopenedDatabaseConsequence),
                                       MessageIcon::Exclamation);
        return true;
    };
    if (message.groupCount < 1) {
        // The To list is empty also when the database did not open for the main
        // window: counting no group tells the two apart.
        if (!unopened(m_counter(QString())))
            refuse(NoGroupsMessage);
        return Focus::GroupButton;
    }
    if (message.group.isEmpty()) {
        refuse(NoGroupMessage);
        return Focus::GroupButton;
    }
    const GroupCount counted = m_counter(message.group);
    // Tested before the count, so that a database failure is not reported as an empty group.
    if (unopened(counted))
        return Focus::GroupButton;
    if (counted.count == 0) {
        refuse(EmptyGroupMessage);
        return Focus::GroupButton;
    }
    if (message.subject.isEmpty() && !confirm(NoSubjectQuestion))
        return Focus::SubjectTextBox;
    // An empty subject has no prefix, so at most one of the two subject questions is asked.
    if (looksLikeReplyOrForward(message.subject) && !confirm(ReplySubjectQuestion))
        return Focus::SubjectTextBox;
    if (isBlankBody(message.bodyText) && !confirm(EmptyBodyQuestion))
        return Focus::Editor;
    return Focus::None;
}
