#pragma once

#include <QString>

// What the content dialogs hand back to the main window once they have closed. The
// caller clears the ready flag before it shows a dialog modally and reads the values
// afterwards; the dialog's OK fills them and sets the flag, its Cancel leaves them.

// The page colours of the Body dialog ("#rrggbb"; empty for a box left empty). They
// keep the texts of the last OK until the program ends; `BodyReady` tells whether
// the dialog that has just closed was left with OK.
extern QString BodyBgColor;
extern QString BodyTextColor;
extern QString BodyLinkColor;
extern QString BodyVLinkColor;
extern QString BodyALinkColor;
extern bool BodyReady;

// The horizontal line of the Line dialog, to be pasted at the caret when ready.
extern QString LineHtml;
extern bool LineReady;

// The table of the Table dialog, to be pasted at the caret when ready.
extern QString TableHtml;
extern bool TableReady;
