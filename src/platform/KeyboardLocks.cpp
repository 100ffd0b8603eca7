/*
 * Keeps insert mode in a process-wide flag that starts off, and asks the X server for the keyboard
 * lights anew at each capsLock() or numLock() call, waiting for its reply.
 */
#include "platform/KeyboardLocks.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace {

bool &insertModeValue()
{
    static bool on = false;
    return on;
}

// The LED mask of the X server's keyboard: bit 0 is Caps Lock, bit 1 Num Lock.
std::optional<unsigned> ledMask()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
    // Without an X11 connection, under Wayland for instance, the state is unknown rather than off.
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    xcb_get_keyboard_control_reply_t *reply = xcb_get_keyboard_control_reply(
        connection, xcb_get_keyboard_control(connection), nullptr);
    if (!reply)
        return std::nullopt;
    const unsigned mask = reply->led_mask;
    // The reply is allocated with malloc() and belongs to the caller.
    free(reply);
    return mask;
}

} // namespace

bool KeyboardLocks::insertMode() { return insertModeValue(); }
void KeyboardLocks::toggleInsertMode() { insertModeValue() = !insertModeValue(); }
void KeyboardLocks::setInsertMode(bool on) { insertModeValue() = on; }

std::optional<bool> KeyboardLocks::capsLock()
{
    if (const auto mask = ledMask())
        return (*mask & 1u) != 0;
    return std::nullopt;
}

std::optional<bool> KeyboardLocks::numLock()
{
    // A mask of 2 gives true here and false in capsLock().
    if (const auto mask = ledMask())
        return (*mask & 2u) != 0;
    return std::nullopt;
}
