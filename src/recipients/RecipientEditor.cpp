#include "recipients/RecipientEditor.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/CheckEmail.h"
#include "recipients/DialogResults.h"
#include "recipients/EmailAddress.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"

namespace {

// Field positions in the record.
constexpr int EmailField = 0;
constexpr int FirstNameField = 2;
constexpr int LastNameField = 3;

RecipientEditor::Outcome refuseDuplicate()
{
    Platform::prompts().messageBox(
        QStringLiteral("A recipient with the email you specified already exists."),
        MessageIcon::Exclamation);
    return RecipientEditor::Outcome::Refused;
}

// The row was not written: said, and the dialog keeps what was typed.
RecipientEditor::Outcome refuseWrite(const GroupDatabase &db, const QString &consequence)
{
    Platform::prompts().messageBox(db.WriteFailureMessage(consequence),
                                   MessageIcon::Exclamation);
    return RecipientEditor::Outcome::Refused;
}

// A look-up that could not be read: said, and nothing is written on a guess.
RecipientEditor::Outcome refuseRead(const GroupDatabase &db, const QString &reason,
                                    const QString &consequence)
{
    Platform::prompts().messageBox(db.ReadFailureMessage(reason, consequence),
                                   MessageIcon::Exclamation);
    return RecipientEditor::Outcome::Refused;
}

void saveTexts(const QStringList &fields)
{
    SavedFirstName = fields.at(FirstNameField);
    SavedLastName = fields.at(LastNameField);
    SavedEmail = fields.at(EmailField);
}

} // namespace

RecipientEditor::RecipientEditor(Mode mode, const QString &group, const QString &sourceEmail)
    : m_mode(mode), m_group(group), m_sourceEmail(sourceEmail)
{
}

QString RecipientEditor::caption() const
{
    return m_mode == Mode::Add ? QStringLiteral("Add Recipient")
                               : QStringLiteral("Modify Recipient");
}

QStringList RecipientEditor::load()
{
    // Every opening finds its own row: ids of an earlier opening must never key the
    // update of this one.
    m_groupId = 0;
    m_recordId = 0;
    QStringList fields;
    for (int i = 0; i < RecipientColumnCount; ++i)
        fields << QString();
    if (m_mode != Mode::Modify)
        return fields;

    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        // Empty fields alone would look like a recipient without data.
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The recipient cannot be shown.")),
            MessageIcon::Exclamation);
        return fields;
    }
    // Empty fields must never stand for a recipient that could not be read, nor for one
    // that is gone: each case is said, and OK stays without a row to write.
    const QString unshown = QStringLiteral("The recipient cannot be shown.");
    const GroupLookup group = db.FindGroupId(m_group);
    if (!group.failure.isEmpty()) {
        refuseRead(db, group.failure, unshown);
        return fields;
    }
    if (group.id == 0) {
        Platform::prompts().messageBox(
            QStringLiteral("The group \"%1\" is no longer in the recipient database.\r\n\r\n")
                    .arg(m_group)
                + unshown,
            MessageIcon::Exclamation);
        return fields;
    }
    m_groupId = group.id;
    RecordSet row = db.FindRecipientByEmail(m_groupId, m_sourceEmail);
    if (row.failed()) {
        refuseRead(db, row.failure(), unshown);
        return fields;
    }
    if (row.Eof()) {
        Platform::prompts().messageBox(
            QStringLiteral("The recipient \"%1\" is no longer in the group \"%2\".\r\n\r\n")
                    .arg(m_sourceEmail, m_group)
                + unshown,
            MessageIcon::Exclamation);
        return fields;
    }
    m_recordId = row.IdField();
    for (int i = 0; i < RecipientColumnCount; ++i)
        fields[i] = row.Fields(QString::fromLatin1(RecipientColumns[size_t(i)].name)).toString();
    return fields;
}

RecipientEditor::Outcome RecipientEditor::accept(const QStringList &fields)
{
    Q_ASSERT(fields.size() == RecipientColumnCount);
    if (!IsValidEmail(fields.at(EmailField)))
        return Outcome::RefusedFocusEmail;
    // The address alone is stored, by the rule the import stores it with: "John Doe
    // <john@example.com>" is john@example.com, so that a later import of the same
    // mailbox is seen as a duplicate. Text the check lets through that holds no single
    // address ("a@x.com, b@y.com") is refused like any other invalid address.
    QStringList stored = fields;
    stored[EmailField] = EmailFieldAddress(fields.at(EmailField));
    if (stored.at(EmailField).isEmpty()) {
        Platform::prompts().messageBox(QStringLiteral("Invalid email address."),
                                       MessageIcon::Exclamation, MessageButtons::Ok);
        return Outcome::RefusedFocusEmail;
    }
    return m_mode == Mode::Add ? acceptAdd(stored) : acceptModify(stored);
}

RecipientEditor::Outcome RecipientEditor::acceptAdd(const QStringList &fields)
{
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        // The dialog stays open with what was typed, to try again.
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The recipient has not been added.")),
            MessageIcon::Exclamation);
        return Outcome::Refused;
    }
    const QString notAdded = QStringLiteral("The recipient has not been added.");
    const GroupLookup group = db.FindGroupId(m_group);
    if (!group.failure.isEmpty())
        return refuseRead(db, group.failure, notAdded);
    const qint64 groupId = group.id;
    {
        // A look-up that fails is no proof that the address is new.
        RecordSet existing = db.FindRecipientByEmail(groupId, fields.at(EmailField));
        if (existing.failed())
            return refuseRead(db, existing.failure(), notAdded);
        if (!existing.Eof())
            return refuseDuplicate();
    }
    // A recipient that was not stored is not handed back, so no grid shows it; the
    // dialog stays open with what was typed, to try again.
    if (groupId == 0) {
        Platform::prompts().messageBox(
            QStringLiteral("The group \"%1\" is no longer in the recipient database.\r\n\r\n")
                    .arg(m_group)
                + notAdded,
            MessageIcon::Exclamation);
        return Outcome::Refused;
    }
    if (!db.InsertRecipient(groupId, fields))
        return refuseWrite(db, QStringLiteral("The recipient has not been added."));
    RecipientAdded = true;
    saveTexts(fields);
    return Outcome::Done;
}

RecipientEditor::Outcome RecipientEditor::acceptModify(const QStringList &fields)
{
    // The recipient this opening was to load is gone (or never was): there is nothing
    // to write, and no other row may be written in its place.
    if (m_recordId == 0)
        return Outcome::Refused;
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The recipient has not been changed.")),
            MessageIcon::Exclamation);
        return Outcome::Refused;
    }
    {
        RecordSet existing = db.FindRecipientByEmail(m_groupId, fields.at(EmailField));
        if (existing.failed())
            return refuseRead(db, existing.failure(),
                              QStringLiteral("The recipient has not been changed."));
        if (!existing.Eof() && existing.IdField() != m_recordId)
            return refuseDuplicate();
    }
    if (!db.UpdateRecipient(m_recordId, fields))
        return refuseWrite(db, QStringLiteral("The recipient has not been changed."));
    RecipientModified = true;
    saveTexts(fields);
    return Outcome::Done;
}
