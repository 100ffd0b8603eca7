#pragma once

#include <QByteArrayView>

// Letter case is ignored in every comparison of the recipient database, also beyond
// ASCII, the way the old engine compared. Both functions take UTF-8 and work byte by
// byte while the texts are ASCII, folding Unicode only where they are not.
namespace UnicodeNoCase {

// The name under which the collation is registered and declared in the schema.
inline constexpr char CollationName[] = "UNICODE_NOCASE";

// <0, 0 or >0 as a orders before, like or after b.
int compare(QByteArrayView a, QByteArrayView b);

// The LIKE comparison: "%" is any text (also none), "_" one character. Where `escape`
// is given (an ASCII character), the character after it stands for itself.
bool like(QByteArrayView pattern, QByteArrayView text, char escape = '\0');

} // namespace UnicodeNoCase
