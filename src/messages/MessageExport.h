#pragma once

#include <QString>

class Composer;

// Export Mail Message, apart from its window: the composed message built as the
// preview builds it and written to a file of the user's choice, without sending.
class MessageExport
{
public:
    // The save dialog and the locked-file question; "" when the user gave up.
    static QString chooseFile();

    // Builds and writes the message, and tells the user how it went: "Please
    // specify a file." for an empty path, a failure text for a message that could
    // not be built or written (the old file then stays as it was), otherwise
    // "Export process has been completed.". True when the file was written.
    static bool run(Composer &composer, const QString &path, bool noSenderReceiverHeaders);
};
