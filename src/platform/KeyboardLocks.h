#pragma once

#include <optional>

// The keyboard's lock states for the status bar. Insert mode is the program's own:
// no window system here reports an Insert toggle, so the program flips it on each
// press of the Insert key. Caps Lock and Num Lock come from the window system where
// it reports them (X11), and are unknown elsewhere.
class KeyboardLocks
{
public:
    static bool insertMode();
    static void toggleInsertMode();
    static void setInsertMode(bool on);

    static std::optional<bool> capsLock();
    static std::optional<bool> numLock();
};
