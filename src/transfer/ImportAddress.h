#pragma once

#include <QString>

// The address a record read by fields gives for its e-mail column, after blanks are
// trimmed: the field itself when it is one address, letters beyond ASCII included
// ("björn@example.de" is stored as written, never cut); the address in angle brackets
// of "Name <j@x.com>"; the one address inside other text ("email=j@x.com"). Empty when
// the field fails the e-mail check or holds no single address.
QString ImportEmailValue(const QString &field);
