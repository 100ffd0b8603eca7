#pragma once

#include <QStringList>

// The suggestion lists of the recipient editor's three combo boxes, in the order the
// lists show them.
namespace RecipientSuggestions {

QStringList titles();     // 3 items
QStringList countries();  // 240 items
QStringList states();     // 51 items: the states and the District of Columbia

} // namespace RecipientSuggestions
