/*
 * Converts between packed colour numbers and their HTML text by byte arithmetic and string
 * slicing, keeping no state.
 */
#include "content/Body.h"

void SplitColor(quint32 colour, int &red, int &green, int &blue)
{
    red = static_cast<int>(colour & 255);
    green = static_cast<int>((colour / 256) & 255);
    blue = static_cast<int>((colour / 65536) & 255);
}

quint32 HtmlColorToColor(const QString &text)
{
    // Takes the digits behind a leading "#": "#0A00FF" leaves "0A00FF", swapped to "FF000A", so
    // red 10 lands in the lowest byte.
    const QString piece = text.right(6);
    // Blue, green and red in one number, the order of the colour value's bytes.
    const QString swapped = piece.mid(4, 2) + piece.mid(2, 2) + piece.left(2);
    if (swapped.isEmpty())
        return 0;
    // toUInt in base 16 would also take a sign or a "0x" prefix, so each character is checked
    // first.
    for (const QChar c : swapped) {
        const char16_t u = c.toLower().unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return 0;
    }
    bool ok = false;
    const quint32 value = swapped.toUInt(&ok, 16);
    return ok ? value : 0;
}

QString ColorToHtml(quint32 colour)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    SplitColor(colour, red, green, blue);
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}
