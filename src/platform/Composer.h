#pragma once

#include <QString>
#include <QStringList>

class EditorDocument;

// The message as the main window's controls hold it. The sending window, the
// preview, the content and message tools and the support request read and write
// the message only through this interface, so tests hand them a fixture composer.
class Composer
{
public:
    virtual ~Composer() = default;

    // FromComboBox: at most one sender entry, "Name <address>".
    virtual QString fromText() const = 0;
    // Empties the list and, for a non-empty entry, adds it selected.
    virtual void setFromEntry(const QString &entry) = 0;

    // ToComboBox: the chosen recipient group's name.
    virtual QString toGroup() const = 0;

    // SubjectTextBox, as typed (merge tokens included).
    virtual QString subject() const = 0;
    virtual void setSubject(const QString &subject) = 0;

    // FormatComboBox: "HTML" or "Text".
    virtual QString format() const = 0;
    virtual void setFormat(const QString &format) = 0;

    // PriorityComboBox: "Low", "Normal" or "High".
    virtual QString priority() const = 0;

    // RRRCheckBox: "Request read receipt".
    virtual bool readReceipt() const = 0;

    // AttachmentComboBox: one full file path per item, in list order.
    virtual QStringList attachments() const = 0;
    virtual void setAttachments(const QStringList &paths) = 0;

    // SendingMethodComboBox: "Personal Sending", "Bulk Sending" or "3rd Party Sending".
    virtual void setSendingMethod(const QString &text) = 0;

    // The message document (MainForm.Editor).
    virtual EditorDocument &editor() = 0;
};

// The main window's composer, set by the main window at its load; null before.
inline Composer *&mainComposer()
{
    static Composer *composer = nullptr;
    return composer;
}
