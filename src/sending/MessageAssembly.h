#pragma once

#include <QString>

#include <functional>
#include <optional>

class Composer;
class EditorDocument;
class RecipientRow;
class SmtpComponent;

// The attachment and body steps that build one message from the main window's
// composer; the sending run takes them for every recipient, the preview and the
// message export once.
class MessageAssembly
{
public:
    // Every item of the attachment list, by Advanced\Encoding and
    // Account\AttachmentEncoding (both read again for every item). Statuses are
    // not examined: a file that cannot be attached does not stop the message.
    static void AddComposerAttachments(SmtpComponent &smtp, Composer &composer);

    // Body format and body from the composer's format and document. Returns the
    // HTML import's status, or nothing when no import took place.
    //
    // A document with a file of its own is saved to that file and imported from
    // it. A document without one is written to a private temporary copy for the
    // import only: its path and its changed flag stay as they were, so the copy
    // is never taken for the user's file. So is a document whose file could not
    // be written: the message is what the editor shows, never an older file.
    //
    // When the editor does not hand over the document or its text, no body is
    // set and the status is `DocumentUnread`; the editor's `readError` says why.
    static std::optional<int> SetComposerBody(SmtpComponent &smtp, Composer &composer);
    // The same with the temporary HTML file's path given: a run takes it once.
    static std::optional<int> SetComposerBody(SmtpComponent &smtp, Composer &composer,
                                              const QString &temporary);

    // The row's one recipient: the address of G-Email, the display name of the
    // column that Account\ToField names. A Null in either, or a label outside the
    // list, leaves the message without a recipient.
    static void AddRowRecipient(SmtpComponent &smtp, const RecipientRow &row);

    // Attachments, recipient and body of one recipient's message; a failed HTML
    // import goes to `report` as its text and two line breaks. `temporary`: the
    // temporary HTML file's path. Returns why the message must not be sent (its
    // body could not be had), empty when it can go.
    static QString AssembleMessage(SmtpComponent &smtp, Composer &composer, const RecipientRow &row,
                                const std::function<void(const QString &)> &report,
                                const QString &temporary);

    // The body step's status when the editor did not hand over the document: apart
    // from the component's own statuses, which are never negative.
    static constexpr int DocumentUnread = -1;
    // "The message could not be built." and, on a line of its own, the editor's
    // reason: what a caller says for `DocumentUnread`.
    static QString UnreadText(const EditorDocument &editor);

    // "Error 1: Failure opening file." ... for import statuses 1, 2, 3 and 101; "" otherwise.
    static QString ImportFailureText(int status);
    // One line for each picture the last body import had to leave out ("The picture
    // "/home/ann/x.png" was left out of the message: It is empty."); "" for none.
    static QString PicturesLeftOutText(const SmtpComponent &smtp);

    // The temporary HTML file: "Preview.htm" in the private temporary folder.
    static QString previewDocumentPath();

    // A document saved only as the preview file, or loaded by the message import
    // from "ImportBody", has no file of its own: the clean-up deletes those.
    static bool hasOwnFile(const EditorDocument &document);
    static bool hasOwnFile(const EditorDocument &document, const QString &temporary);
};
