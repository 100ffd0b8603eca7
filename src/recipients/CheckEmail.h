#pragma once

#include <QByteArrayView>
#include <QString>

// The one rule that decides whether a text is an acceptable e-mail address: the
// pattern is sought anywhere in the text, not anchored. IsValidEmailQuiet reads it
// directly (an import checks every address it stores); the pattern is its statement.
inline constexpr char EmailPattern[] =
    R"(([a-zA-Z0-9_\-\.]+)@([a-zA-Z0-9_\-\.]+)\.([a-zA-Z]{2,5}))";

// True when the text holds an address; otherwise tells the user "Invalid email address."
// (exclamation, OK) and answers false once the message is dismissed.
bool IsValidEmail(const QString &address);

// The same answer without any message.
bool IsValidEmailQuiet(const QString &address);

// The same answer for bytes as for their text, read as UTF-8 or Windows-1252 alike
// (the rule's characters are all ASCII): the import checks what it found as bytes.
bool IsValidEmailBytes(QByteArrayView address);
