#pragma once

#include "recipients/GroupCount.h"
#include "sending/AccountSettings.h"

#include <QString>

#include <functional>

// The checks before a sending run, in their fixed order. The account and group
// checks refuse; the subject and body checks ask and only No stops. Every press
// reads the settings and the database afresh.
class SendChecks
{
public:
    // What the checks read of the main window.
    struct Message
    {
        int groupCount = 0;      // entries of ToComboBox
        QString group;           // ToComboBox's text
        QString subject;
        QString bodyText;        // the body's text, CR LF line breaks
    };

    // Where the focus goes after a refusal; `None` when every check passed.
    enum class Focus { None, EmailButton, GroupButton, SubjectTextBox, Editor };

    // The number of recipients of a group; the program counts them in the database,
    // and a database that does not open is said so, not taken for an empty group.
    using RecipientCounter = std::function<GroupCount(const QString &group)>;

    explicit SendChecks(RecipientCounter counter = {});

    // Runs the checks, asking through the program's prompts; `None` means send.
    Focus run(const Message &message) const;

    // Account\Name, Email, Server and Port all hold something; nothing else is tested
    // (AccountSettings::accountComplete, the rule of every operation with the account).
    static bool accountComplete();
    // "RE:", "RE :", "FW:" or "FW :" at the start, in any letter case.
    static bool looksLikeReplyOrForward(const QString &subject);
    // Nothing but blanks and CR LF pairs: tabs, non-breaking spaces and lone line
    // feeds are text. A body of pictures only has no text and is blank.
    static bool isBlankBody(const QString &text);

    // The one message for an account without a name, address, server or port.
    static constexpr const char *AccountMessage = AccountSettings::IncompleteMessage;
    static constexpr char NoGroupsMessage[] = "Please create at least one group of recipients.";
    static constexpr char NoGroupMessage[] = "Please specify a group in the To field.";
    static constexpr char EmptyGroupMessage[] =
        "The selected group does not contain any recipients.";
    static constexpr char NoSubjectQuestion[] =
        "This message has no subject. Are you sure you want to send it?";
    static constexpr char ReplySubjectQuestion[] =
        "Never employ spam tactics like using RE: or FW: in the subject line.\r\n"
        "You should be sure that you know what you are doing.\r\n"
        "Are you sure you want to continue?";
    static constexpr char EmptyBodyQuestion[] = "Are you sure you want to send an empty message?";
    // Before the editor's reason when it did not hand over the body's text.
    static constexpr char UnreadBodyMessage[] = "The message cannot be sent.";
    // After a database failure's own text.
    static constexpr char UnopenedDatabaseConsequence[] = "The message cannot be sent.";

private:
    RecipientCounter m_counter;
};
