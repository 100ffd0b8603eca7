#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Composer;

// What the account dialog holds, as its controls hold it: box texts as typed,
// ticks, and the chosen texts of its lists.
struct AccountFields
{
    QString name;
    QString email;
    QString server;
    QString port;
    QString timeout;
    bool auth = false;
    QString userName;
    QString password;
    QString authMode;
    bool pipeline = false;
    bool noAuth = false;
    bool boundary = false;
    QString method;          // "Personal", "Bulk" or "Third"
    QString toField;
    QString bccField;
    QString thirdField;
    QString thirdPath;
    QString headerEncoding;
    QString encoding;
    QString attachmentEncoding;
    QString charSet;
    bool autoWrap = false;
    QString wrap;
    bool textPart = false;
    bool extended = false;
    QString dsnNotify;
    QString dsnReturn;
};

// What EmailManagerForm decides: the account's stored texts with the dialog's
// defaults, the checks of OK, writing the account and wiping it.
class EmailManager
{
public:
    enum Tab { MailAccountTab = 0, SendModeTab = 1, MessageSettingsTab = 2, SameTab = -1 };

    // Where a refused OK leaves the user: the tab to show and the control to focus.
    struct Refusal
    {
        Tab tab = SameTab;
        QString focus;       // the control's name
    };

    static const QStringList &authModes();
    static const QStringList &toFields();
    static const QStringList &queuingAgents();
    static const QStringList &encodings();
    static QStringList charSets();
    static const QStringList &notifyFlags();
    static const QStringList &returnFlags();

    // Account\<key> with the dialog's default; the password through its shared
    // read step, in plain text.
    static QString stored(const QString &key);

    // The checks of OK in their order. The first that fails has told the user
    // (exclamation box) and says where the focus goes; nothing when all pass.
    static std::optional<Refusal> refuse(const AccountFields &fields);

    // Writes the section's 27 keys in their order (the password protected), then
    // gives the main window its From entry and sending method.
    // False when the settings could not be written: the user has been told, and
    // neither the store nor the main window changed.
    static bool save(const AccountFields &fields, Composer *composer);

    // Asks first; on Yes deletes the section and empties the From entry. True when
    // the account was wiped.
    static bool reset(Composer *composer);

    // The main window's From entry from the stored name and address.
    static QString storedFromEntry();

    // "Personal Sending", "Bulk Sending", "3rd Party Sending" for the stored method.
    static QString methodCaption(const QString &method);
};
