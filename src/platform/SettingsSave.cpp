/*
 * Wraps a window's writes in a store batch opened by the constructor, and turns a failed commit
 * into one message box.
 */
#include "platform/SettingsSave.h"

#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"

SettingsSave::SettingsSave(bool *told)
    : m_told(told)
    , m_failuresBefore(Platform::settings().failedWrites())
{
    Platform::settings().beginBatch();
}

SettingsSave::~SettingsSave()
{
    if (m_open)
        commit();
}

bool SettingsSave::commit()
{
    // A repeated call commits nothing and only reports again whether failures were added.
    if (!m_open)
        return Platform::settings().failedWrites() == m_failuresBefore;
    m_open = false;
    SettingsStore &store = Platform::settings();
    const bool committed = store.commitBatch();
    // An inner batch's commit returns true without writing, so the failure count is compared as
    // well.
    if (committed && store.failedWrites() == m_failuresBefore)
        return true;
    if (m_told && *m_told)
        return false;
    if (m_told)
        *m_told = true;
    const QString where = store.location();
    QString text = QString::fromLatin1(FailureText)
                       .arg(store.writeFailure().isEmpty() ? QStringLiteral("unknown error")
                                                           : store.writeFailure(),
                            where);
    // An empty location leaves three line breaks in a row; one is taken out.
    if (where.isEmpty())
        text.replace(QStringLiteral("\r\n\r\n\r\n"), QStringLiteral("\r\n\r\n"));
    Platform::prompts().messageBox(text, MessageIcon::Exclamation);
    return false;
}
