#pragma once

#include <optional>

class Composer;
class SmtpComponent;

// The single-message build of the preview and the message export: one message
// from the settings and the composer, addressed to the chosen group's name, with
// merge tokens left as typed and no report lines.
class MessageBuild
{
public:
    // Configures `smtp` and builds the message in it; returns the HTML import's
    // status, or nothing when no import took place. Statuses are not acted on.
    static std::optional<int> BuildMessage(SmtpComponent &smtp, Composer &composer);
};
