#pragma once

#include <QString>

// Results that the recipient dialogs hand back to the window that opened them. The
// caller clears them before it shows a dialog modally and reads them after it closed.
inline bool RecipientAdded = false;
inline bool RecipientModified = false;
inline QString SavedFirstName;
inline QString SavedLastName;
inline QString SavedEmail;

// Set by the recipient import after each import it completes; the group manager
// clears it before it opens the import and reads its group again when it is set.
inline bool ImportDone = false;
