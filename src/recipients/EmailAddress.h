#pragma once

#include <QString>

// The address an e-mail field gives, after blanks are trimmed: the field itself when it
// is one address, letters beyond ASCII included ("björn@example.de" is stored as
// written, never cut); the address in angle brackets of "Name <j@x.com>"; the one
// address inside other text ("email=j@x.com"). Empty when the field fails the e-mail
// check or holds no single address. The one rule of what is stored as an address: the
// import by fields and the recipient editor both store what it gives.
QString EmailFieldAddress(const QString &field);
