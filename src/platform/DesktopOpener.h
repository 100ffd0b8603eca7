#pragma once

#include <QString>

#include <functional>

// Opening a file or an address with the desktop's default program (xdg-open).
namespace DesktopOpener {

// Hands `pathOrUrl` to the desktop and returns at once; the window goes on. xdg-open
// is watched to its exit: when it ends with a failure (it found no program, or the
// program it ran failed), `failed` is called then, however long that takes. An
// opener that keeps running stays with the program it started, which is no failure.
// Nothing to start (no opener, an empty or unusable address) fails at once.
void open(const QString &pathOrUrl, std::function<void()> failed);

} // namespace DesktopOpener

// Opens `pathOrUrl` through the prompt seam; when the desktop cannot, says so in one
// message that names it, so that the user can open it by hand.
void OpenWithDefaultProgram(const QString &pathOrUrl);
