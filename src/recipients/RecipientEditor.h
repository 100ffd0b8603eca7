#pragma once

#include <QString>
#include <QStringList>

// What the recipient editor decides, in add and modify mode: loading the recipient to
// modify, the e-mail and duplicate checks of OK, storing the eighteen fields, and the
// results handed back to the caller (RecipientAdded / RecipientModified and the saved
// first name, last name and e-mail).
class RecipientEditor
{
public:
    enum class Mode { Add, Modify };
    enum class Outcome {
        Done,              // the dialog closes
        Refused,           // the dialog stays open as it is
        RefusedFocusEmail, // the same, and the Email field takes the focus
    };

    // `group` is the group manager's current group; in modify mode `sourceEmail` is
    // column 3 of the caller's current grid row.
    RecipientEditor(Mode mode, const QString &group, const QString &sourceEmail = {});

    Mode mode() const { return m_mode; }
    QString caption() const;

    // Modify mode: looks the group and the recipient up afresh and gives its eighteen
    // texts in record order (Null as empty). When the group or the recipient is gone or
    // cannot be read it says which, and gives eighteen empty texts.
    QStringList load();
    // Modify mode: whether the last load found the recipient.
    bool hasRecipient() const { return m_recordId != 0; }

    // OK with the eighteen field texts in record order, exactly as typed; the e-mail
    // field stores the address it gives (EmailFieldAddress), every other field as typed.
    Outcome accept(const QStringList &fields);

private:
    Outcome acceptAdd(const QStringList &fields);
    Outcome acceptModify(const QStringList &fields);

    Mode m_mode;
    QString m_group;
    QString m_sourceEmail;
    qint64 m_groupId = 0;
    qint64 m_recordId = 0;
};
