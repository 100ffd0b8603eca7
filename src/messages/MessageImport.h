#pragma once

#include "components/message/MailMessage.h"

#include <QString>

#include <memory>

class Composer;

// The import of "Import Mail Message" (ExtraForm2): a stored message goes into the
// main window's message: subject, format, body and file attachments.
class MessageImport
{
public:
    // PartlyImported: some attachments could not be saved; the completion
    // message names them and they are not listed.
    enum class Outcome { Imported, PartlyImported, NoFile, LoadFailed };

    explicit MessageImport(Composer &composer) : m_composer(composer) {}

    // Asks and tells through the program's prompts. NoFile: the caller puts the
    // focus into the path box.
    Outcome run(const QString &path);

    // The import folder: "ImportBody" in the data folder, deleted when the program ends.
    static QString importFolder();

    // A text body as the editor's HTML: markup characters stay text, and every
    // carriage return becomes a line break.
    static QString textBodyHtml(const QString &text);

    const MailMessage *message() const { return m_message.get(); }
    QString tempFolder() const { return m_tempFolder; }

private:
    Composer &m_composer;
    std::unique_ptr<MailMessage> m_message;
    QString m_tempFolder;
};
