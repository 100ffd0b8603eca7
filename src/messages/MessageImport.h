#pragma once

#include "components/message/MailMessage.h"

#include <QString>

#include <functional>
#include <memory>

class Composer;
class EditorDocument;

// The import of "Import Mail Message" (ExtraForm2): a stored message goes into the
// main window's message: subject, format, body and file attachments.
class MessageImport
{
public:
    // PartlyImported: some attachments could not be saved; the completion
    // message names them and they are not listed. Kept: the user stopped at the
    // save question; nothing in the main window changed.
    enum class Outcome { Imported, PartlyImported, NoFile, LoadFailed, Kept };

    // The save step before a changed document is replaced: asks about the unsaved
    // changes and saves on Yes; false when the import is not to go on. The main
    // window installs the File menu's own; without one a changed document is never
    // replaced.
    using SaveChangesStep = std::function<bool(EditorDocument &)>;
    static SaveChangesStep &saveChangesFirst();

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
