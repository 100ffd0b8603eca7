/*
 * Translates the charset name the user picked into the MIME name that goes with it. The settings
 * hold the display name, not the MIME name, so GetCharSet reads that name and looks it up through
 * mimeNameFor in the one table behind charsets. The account dialog's list is drawn from the same
 * table, which keeps what can be picked and what can be translated the same.
 */
#include "sending/CharacterSettings.h"

#include "sending/AccountSettings.h"

const QList<QPair<QString, QString>> &CharacterSettings::charsets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A display name is also the stored value: rewording one leaves accounts saved with the
    // old wording without a match. The row order is the order EmailManager::charSets passes on.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Arabic (ISO)"), QStringLiteral("iso-8859-6")},
        {QStringLiteral("Arabic (Windows)"), QStringLiteral("windows-1256")},
        {QStringLiteral("Baltic (ISO)"), QStringLiteral("iso-8859-4")},
        {QStringLiteral("Baltic (Windows)"), QStringLiteral("windows-1257")},
        {QStringLiteral("Central European (ISO)"), QStringLiteral("iso-8859-2")},
        {QStringLiteral("Central European (Windows)"), QStringLiteral("windows-1250")},
        {QStringLiteral("Chinese Simplified (GB2312)"), QStringLiteral("gb2312")},
        {QStringLiteral("Chinese Simplified (HZ)"), QStringLiteral("hz-gb-2312")},
        {QStringLiteral("Chinese Traditional (Big5)"), QStringLiteral("big5")},
        {QStringLiteral("Cyrillic (ISO)"), QStringLiteral("iso-8859-5")},
        {QStringLiteral("Cyrillic (KOI8-R)"), QStringLiteral("koi8-r")},
        {QStringLiteral("Cyrillic (KOI8-U)"), QStringLiteral("koi8-u")},
        {QStringLiteral("Cyrillic (Windows)"), QStringLiteral("windows-1251")},
        {QStringLiteral("Greek (ISO)"), QStringLiteral("iso-8859-7")},
        {QStringLiteral("Greek (Windows)"), QStringLiteral("windows-1253")},
        {QStringLiteral("Hebrew (ISO-Logical)"), QStringLiteral("iso-8859-8-i")},
        {QStringLiteral("Hebrew (ISO-Visual)"), QStringLiteral("iso-8859-8")},
        {QStringLiteral("Hebrew (Windows)"), QStringLiteral("windows-1255")},
        {QStringLiteral("Japanese (EUC)"), QStringLiteral("euc-jp")},
        {QStringLiteral("Japanese (JIS)"), QStringLiteral("iso-2022-jp")},
        {QStringLiteral("Japanese (Shift-JIS)"), QStringLiteral("shift-jis")},
        {QStringLiteral("Korean"), QStringLiteral("iso-ir-149")},
        {QStringLiteral("Korean (EUC)"), QStringLiteral("euc-kr")},
        {QStringLiteral("Korean (ISO)"), QStringLiteral("iso-2022-kr")},
        {QStringLiteral("Latin 3 (ISO)"), QStringLiteral("iso-8859-3")},
        {QStringLiteral("Latin 9 (ISO)"), QStringLiteral("iso-8859-15")},
        {QStringLiteral("Thai (ISO)"), QStringLiteral("iso-8859-11")},
        {QStringLiteral("Thai (Windows)"), QStringLiteral("windows-874")},
        {QStringLiteral("Turkish (ISO)"), QStringLiteral("iso-8859-9")},
        {QStringLiteral("Turkish (Windows)"), QStringLiteral("windows-1254")},
        {QStringLiteral("Unicode (UTF-7)"), QStringLiteral("utf-7")},
        {QStringLiteral("Unicode (UTF-8)"), QStringLiteral("utf-8")},
        {QStringLiteral("US-ASCII"), QStringLiteral("us-ascii")},
        {QStringLiteral("User Defined"), QStringLiteral("x-user-defined")},
        {QStringLiteral("Vietnamese (Windows)"), QStringLiteral("windows-1258")},
        {QStringLiteral("Western European (ISO)"), QStringLiteral("iso-8859-1")},
        {QStringLiteral("Western European (Windows)"), QStringLiteral("Windows-1252")},
    };
    return table;
}

QString CharacterSettings::mimeNameFor(const QString &displayName)
{
    // "Greek (ISO)" gives "iso-8859-7", while "greek (iso)" matches no row and gives the empty
    // string, so callers must be ready for an empty result.
    for (const auto &row : charsets()) {
        if (row.first == displayName)
            return row.second;
    }
    return QString();
}

QString CharacterSettings::GetCharSet()
{
    // The default is a display name too and goes through the table, giving "Windows-1252"; it must
    // stay equal to a row's first text. EmailManager.cpp repeats it as the dialog's default, and
    // the two need to agree.
    return mimeNameFor(AccountSettings::account(QStringLiteral("CharSet"),
                                                QStringLiteral("Western European (Windows)")));
}
