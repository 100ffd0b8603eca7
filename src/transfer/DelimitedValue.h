#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Appends one value of a delimited line as RFC 4180 writes it: as it stands, unless it
// holds the delimiter (when `delimited`), a quotation mark or a line break, or starts or
// ends with a blank; then in quotation marks, each quotation mark inside doubled, so
// that it stays one field of one record for a spreadsheet, for Python's csv and for the
// import's quoted reading (which trims blanks outside quotation marks).
inline void AppendDelimitedValue(QByteArray *line, QByteArrayView value, char delimiter,
                                 bool delimited)
{
    bool quote = !value.isEmpty() && (value.front() == ' ' || value.back() == ' ');
    for (const char c : value) {
        if (c == '"' || c == '\r' || c == '\n' || (delimited && c == delimiter)) {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line->append(value);
        return;
    }
    line->append('"');
    for (const char c : value) {
        if (c == '"')
            line->append('"');
        line->append(c);
    }
    line->append('"');
}
