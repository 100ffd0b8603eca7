#pragma once

// The message object's load flags for the tools: `workFolder` adds the decoding of
// the HTML body into the work folder, and Account\Extended "1" the lenient reading
// of header words.
int MessageLoadFlags(bool workFolder);
