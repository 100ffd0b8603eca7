#pragma once

#include <thread>

// The first text and pictures on the screen need process-wide tables that take
// tens of milliseconds to build: fontconfig's configuration and font cache, Qt's
// list of fonts, the image-format plugins. Threads of their own fill them while
// the window's thread sets up the application and the splash, which then finds
// them ready. Each thread ends with the returned object.
namespace StartupWarmUp {

// Reads fontconfig's configuration; needs nothing of Qt, so it runs before the
// application object exists.
std::jthread readFontConfiguration();

// Fills Qt's font list and loads the image-format plugins; the application object
// must exist, and outlive the returned thread.
std::jthread fillApplicationTables();

} // namespace StartupWarmUp
