#pragma once

#include <QString>

class Composer;

// The export of "Export Mail Message" (ExtraForm3): the message being written is
// built as the preview builds it and saved as a message file, without sending.
class MessageExport
{
public:
    enum class Outcome { Exported, NoFile, Failed };

    explicit MessageExport(Composer &composer) : m_composer(composer) {}

    // `noSenderHeaders`: "Don't create x-sender and x-receiver headers". Asks and
    // tells through the program's prompts; NoFile: the caller puts the focus into
    // the path box. An existing file is replaced only by a message that was built
    // and written whole.
    Outcome run(const QString &path, bool noSenderHeaders);

private:
    Composer &m_composer;
};
