#pragma once

#include <QString>

// The colour conversions of the Body dialog. A colour value holds red in its lowest
// byte, green in the second and blue in the third; a colour text is "#" and six
// hexadecimal digits for red, green and blue.

// The three channels (0 to 255) of a colour value.
void SplitColor(quint32 colour, int &red, int &green, int &blue);

// The colour value of a colour text: its last six characters read as red, green and
// blue. Anything that does not read as six hexadecimal digits gives 0 (black), so
// neither a "#" nor a colour name is understood.
quint32 HtmlColorToColor(const QString &text);

// The colour text of a colour value, in upper-case digits: "#0A00FF".
QString ColorToHtml(quint32 colour);
