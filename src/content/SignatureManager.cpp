/*
 * Moves the signature page and its on/off status between the settings store and an editor. load
 * puts the stored page, or a built-in one, into the editor and returns the status; ok writes both
 * back; reset deletes them after a question. All use the same settings section, and both writing
 * paths return what SettingsSave reports from its commit.
 */
#include "content/SignatureManager.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/Platform.h"
#include "platform/SettingsSave.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"

namespace {

QString section()
{
    return QString::fromLatin1(SignatureManager::Section);
}

} // namespace

SignatureManager::SignatureManager(EditorDocument &editor) : m_editor(editor)
{
}

QString SignatureManager::defaultPage()
{
    return QStringLiteral(
        "<html><head><title></title><style>a:hover { color: red }</style></head>"
        "<body link=\"#0000FF\" vlink=\"#0000FF\" alink=\"#0000FF\">"
        "<p>&nbsp;</p><hr>"
        "<p><font face=\"Verdana\" size=\"2\">"
        "Information contained in this email is confidential information. If you received "
        "this message by mistake then please notify the sender immediately and delete all "
        "copies of the email and its associated files from your system."
        "</font></p></body></html>");
}

// Fills the editor and returns whether the signature is switched on. With nothing stored the
// status is "0", so the built-in page appears with the signature off.
bool SignatureManager::load()
{
    const SettingsStore &settings = Platform::settings();
    const QString status = settings.GetSetting(section(), QStringLiteral("Status"),
                                               QStringLiteral("0"));
    m_editor.setDocumentHTML(
        settings.GetSetting(section(), QStringLiteral("Message"), defaultPage()));
    return SettingAsNumber(status) == 1;
}

bool SignatureManager::ok(bool addSignature)
{
    // Read before anything is written: a page the editor does not hand over must
    // not leave the box's value stored without it, nor an empty page.
    const std::optional<QString> page = m_editor.DocumentHTML();
    if (!page) {
        QString text = QStringLiteral("The signature could not be saved.");
        if (!m_editor.readError().isEmpty())
            text += QStringLiteral("\r\n") + m_editor.readError();
        text += QStringLiteral("\r\n\r\nThe stored signature has not been changed.");
        Platform::prompts().messageBox(text, MessageIcon::Exclamation);
        return false;
    }
    // Opened before the first write, so that both values fall between it and the commit.
    SettingsSave saving;
    SettingsStore &settings = Platform::settings();
    settings.SaveSetting(section(), QStringLiteral("Status"),
                         addSignature ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SaveSetting(section(), QStringLiteral("Message"), *page);
    return saving.commit();
}

// False means either that the user did not answer Yes or that the commit failed. The editor keeps
// its page; after a successful reset the next load finds no values and falls back to the built-in
// page and status off.
bool SignatureManager::reset()
{
    const MessageAnswer answer = Platform::prompts().messageBox(
        QString::fromLatin1(ResetQuestion), MessageIcon::Question, MessageButtons::YesNo,
        QStringLiteral("Postrider"), MessageAnswer::No);
    if (answer != MessageAnswer::Yes)
        return false;
    SettingsSave saving;
    Platform::settings().DeleteSection(section());
    return saving.commit();
}
