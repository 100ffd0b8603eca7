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

// A field without its leading and trailing blanks (space characters only; tabs stay).
template<typename View>
View TrimImportBlanks(View field)
{
    while (!field.isEmpty() && field.front() == u' ')
        field = field.sliced(1);
    while (!field.isEmpty() && field.back() == u' ')
        field.chop(1);
    return field;
}

// The fields of a line read without quotation, for text and for the bytes of a UTF-8
// line alike: cut at every delimiter, quotation marks protecting nothing, two
// delimiters in a row giving an empty field, each field trimmed of its blanks; an empty
// line gives no field. `take` gets each field in turn.
template<typename View, typename Char, typename Take>
void ForEachPlainImportField(View line, Char delimiter, Take take)
{
    if (line.isEmpty())
        return;
    for (qsizetype start = 0;;) {
        const qsizetype cut = line.indexOf(delimiter, start);
        take(TrimImportBlanks(line.sliced(start, (cut < 0 ? line.size() : cut) - start)));
        if (cut < 0)
            return;
        start = cut + 1;
    }
}

// Cuts a record into its fields; an empty record gives no field.
// Without `quoted`, as ForEachPlainImportField.
// With `quoted`, as RFC 4180 reads a CSV file, blanks around a field trimmed first (as
// Python's csv reads with skipinitialspace): a field whose first character after its
// blanks is a quotation mark runs to its closing one, "" inside it is one quotation
// mark, and delimiters, blanks and line breaks inside it are text; blanks after the
// closing mark are dropped, other text up to the delimiter is kept. A field without
// quotation marks loses its blanks as without `quoted`. Where the delimiter is a blank,
// blanks are never trimmed away from a field but separate fields as ever.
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
