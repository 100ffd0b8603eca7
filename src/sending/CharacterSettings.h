#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The account's charset names and their MIME names.
class CharacterSettings
{
public:
    // The 37 rows (display name, MIME name) in the order of the account dialog's list.
    static const QList<QPair<QString, QString>> &charsets();

    // The MIME name for Account\CharSet (default "Western European (Windows)"),
    // matched whole and case-sensitively; "" for a name not in the table.
    static QString GetCharSet();
    static QString mimeNameFor(const QString &displayName);
};
