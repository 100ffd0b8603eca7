#pragma once

#include <QString>

// The address an e-mail field gives, after blanks are trimmed, taken only where it
// stands whole: the field itself when it is one address, as RFC 5322 writes a local part
// without quotation marks ("per%cent@x.com") and with letters beyond ASCII
// ("björn@example.de"), stored as written; the same in a pair of quotation marks; the
// address in angle brackets of "Name <j@x.com>"; the address beside a name across a
// blank ("j@x.com John", "\"John\" j@x.com"). Never a piece cut out of other text
// ("mary jones@x.com", "br[a]ck@x.com", "mailto:j@x.com"): those give nothing, as does a
// field that fails the e-mail check. The one rule of what is stored as an address: the
// import by fields and the recipient editor both store what it gives.
QString EmailFieldAddress(const QString &field);
