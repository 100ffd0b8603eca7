#include "platform/StartupWarmUp.h"

#include <QFontDatabase>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace StartupWarmUp {

std::jthread readFontConfiguration()
{
    // Thread-safe: a second caller meanwhile waits or gets the same configuration.
    return std::jthread([] { FcInit(); });
}

std::jthread fillApplicationTables()
{
    // Both are documented thread-safe; the window's thread waits on their locks
    // if it needs them before they are done, and never builds them twice.
    return std::jthread([] {
        QFontDatabase::families();
        QImageReader::supportedImageFormats();
    });
}

} // namespace StartupWarmUp
