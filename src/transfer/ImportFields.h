#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// The delimited fields of a recipient file and how the mapping lists name them.

// The entries of the delimiter list, in order: "Tab", "Colon", "Space", "Comma",
// "Semicolon".
QStringList ImportDelimiterNames();
// The character an entry stands for; a tab for any other text.
QChar ImportDelimiter(const QString &name);

// Cuts a record into its fields; an empty record gives no field.
// Without `quoted`, at every delimiter: quotation marks protect nothing, two delimiters
// in a row give an empty field, and each field loses its leading and trailing blanks
// (tabs stay).
// With `quoted`, as RFC 4180 reads a CSV file: a field that starts with a quotation
// mark runs to its closing one, "" inside it is one quotation mark, and delimiters and
// line breaks inside it are text; text after the closing mark up to the delimiter is
// kept. A field without quotation marks is taken as it stands.
QStringList SplitImportLine(QStringView line, QChar delimiter, bool quoted);

// The mapping lists offer at most this many fields of a line.
inline constexpr int MaxImportFields = 18;

// A mapping list's entry for field `number` (from 1) with the sample value of the
// first line: "Field 3 = Smith".
QString ImportFieldEntry(int number, const QString &value);
// The field a mapping entry selects, read from its first eight characters ("Field 1 "
// to "Field 9 ", "Field 10" to "Field 18"); 0 for "Ignore" and any other text.
int ImportFieldNumber(const QString &entry);

// The first line of a file, as the mapping lists offer it (Get Data).
struct ImportFirstLine
{
    QStringList fields;
    bool readable = false;
};
ImportFirstLine ReadImportFirstLine(const QString &fileName, QChar delimiter, bool quoted);
