#pragma once

#include <QString>

// Opening a file or an address with the desktop's default program (xdg-open).
namespace DesktopOpener {

// True when the desktop took the request: xdg-open ends at once with a failure
// when it finds no program for the file, and otherwise ends well or stays with
// the program it started. No opener at all is a failure too.
bool open(const QString &pathOrUrl);

} // namespace DesktopOpener

// Opens `pathOrUrl` through the prompt seam; when the desktop cannot, says so in one
// message that names it, so that the user can open it by hand.
void OpenWithDefaultProgram(const QString &pathOrUrl);
