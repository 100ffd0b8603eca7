#pragma once

#include <QString>

class Composer;

// The Preview command: builds the message as it would be sent (one recipient,
// the chosen group's name; merge tokens as typed), saves it as "Preview.eml" in
// the private temporary folder and opens it with the desktop's default program.
// Nothing is shown to the user by the preview itself, but that the message could
// not be built because the editor did not hand over its document.
class MessagePreview
{
public:
    explicit MessagePreview(Composer &composer);

    void run();

    static QString previewMessagePath();

private:
    Composer &m_composer;
};
