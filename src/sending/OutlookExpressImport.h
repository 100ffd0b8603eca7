#pragma once

#include <QList>
#include <QString>

class Composer;
class RegistryReader;

// One mail account that Outlook Express keeps, as the import list shows it.
struct OutlookExpressAccount
{
    QString accountName;
    QString displayName;
    QString emailAddress;
    QString server;
};

// Finds the Outlook Express mail accounts of the current user and copies one into
// the program's account. Linux has no Outlook Express: there the system's reader
// finds no key and the import window never opens.
class OutlookExpressImport
{
public:
    static constexpr char AccountsKey[] = "Software\\Microsoft\\Internet Account Manager\\Accounts";

    // The accounts that have a display name, an address and a server, in the
    // order of their keys.
    static QList<OutlookExpressAccount> findAccounts(RegistryReader &registry);

    // Writes Name, Email, Server and Port "25", and gives the main window its
    // From entry from what was written.
    // False when the settings could not be written (the user has been told).
    static bool importAccount(const OutlookExpressAccount &account, Composer *composer);
};
