#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Appends one value of a delimited line as RFC 4180 writes it: as it stands, unless it
// holds the delimiter (when `delimited`), a quotation mark or a line break, or starts or
// ends with a blank; then in quotation marks, each quotation mark inside doubled, so
// that it stays one field of one record for a spreadsheet, for Python's csv and for the
// import's quoted reading (which trims blanks outside quotation marks). The first value
// of a file is quoted as well when it starts with U+FEFF, which a reader there would
// take for the file's byte-order mark and drop.
inline void AppendDelimitedValue(QByteArray *line, QByteArrayView value, char delimiter,
                                 bool delimited, bool firstOfFile = false)
{
    bool quote = !value.isEmpty() && (value.front() == ' ' || value.back() == ' ');
    if (firstOfFile && value.startsWith("\xEF\xBB\xBF"))
        quote = true;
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
