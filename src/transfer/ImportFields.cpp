/*
 * Splits import records into fields, and builds and reads back the numbered "Field n = value"
 * entries. ReadImportFirstLine takes one record from the reader and hands it to SplitImportLine,
 * which picks splitQuoted or the plain splitter. The reader and the splitter are given the same
 * delimiter and quoted flag, so that both see the same record structure.
 */
#include "transfer/ImportFields.h"

#include "transfer/ImportTextFile.h"

namespace {

struct Delimiter
{
    const char *name;
    char16_t character;
};

// The order here is the order of ImportDelimiterNames, and ImportDelimiter matches these names
// exactly, case included.
constexpr Delimiter Delimiters[] = {
    {"Tab", u'\t'}, {"Colon", u':'}, {"Space", u' '}, {"Comma", u','}, {"Semicolon", u';'}};

} // namespace

QStringList ImportDelimiterNames()
{
    QStringList names;
    for (const Delimiter &d : Delimiters)
        names << QString::fromLatin1(d.name);
    return names;
}

QChar ImportDelimiter(const QString &name)
{
    for (const Delimiter &d : Delimiters)
        if (name == QLatin1String(d.name))
            return QChar(d.character);
    return QChar(u'\t');
}

namespace {

// Each pass of the outer loop takes one field, first any quoted part, then the text up to the next
// delimiter. With a comma, the record ' "a,b" ,c' has its marks at 1 and 5, so the search for the
// delimiter starts at 6 and finds the comma at 7, not the one inside the marks: the fields are
// "a,b" and "c".
QStringList splitQuoted(QStringView record, QChar delimiter)
{
    QStringList fields;
    // When the delimiter is itself a blank, trimming would swallow delimiters and lose the empty
    // fields between them.
    const bool trim = delimiter != u' ';
    qsizetype at = 0;
    const qsizetype size = record.size();
    for (;;) {
        QString field;
        qsizetype start = at;
        while (trim && start < size && record[start] == u' ')
            ++start;
        bool quotedPart = false;
        if (start < size && record[start] == u'"') {
            quotedPart = true;
            at = start + 1;
            for (;;) {
                const qsizetype quote = record.indexOf(u'"', at);
                if (quote < 0) {  // no closing mark: the rest of the record
                    field += record.sliced(at);
                    at = size;
                    break;
                }
                field += record.sliced(at, quote - at);
                at = quote + 1;
                // Two marks in a row stand for one mark inside the field, so the quoted part goes
                // on.
                if (at < size && record[at] == u'"') {
                    field += u'"';
                    ++at;
                    continue;
                }
                break;
            }
        }
        qsizetype cut = record.indexOf(delimiter, at);
        if (cut < 0)
            cut = size;
        QStringView rest = record.sliced(at, cut - at);
        if (trim) {
            // The blanks around an unquoted field go, and those after a closing mark;
            // text after the mark keeps the blank that parts it from the quoted text.
            if (!quotedPart || TrimImportBlanks(rest).isEmpty())
                rest = TrimImportBlanks(rest);
            else
                while (rest.back() == u' ')
                    rest.chop(1);
        }
        field += rest;
        fields.append(field);
        // A delimiter that ends the record leaves cut below size, so one more pass adds an empty
        // last field: "a," gives "a" and "".
        if (cut >= size)
            return fields;
        at = cut + 1;
    }
}

} // namespace

QStringList SplitImportLine(QStringView line, QChar delimiter, bool quoted)
{
    if (quoted && !line.isEmpty())
        return splitQuoted(line, delimiter);
    QStringList fields;
    ForEachPlainImportField(line, delimiter,
                            [&fields](QStringView field) { fields.append(field.toString()); });
    return fields;
}

QString ImportFieldEntry(int number, const QString &value)
{
    return QStringLiteral("Field ") + QString::number(number) + QStringLiteral(" = ") + value;
}

// Reads the number from positions 6 and 7, hence the minimum length of 8. A blank at 7 means one
// digit: "Field 7 = x" gives 7, "Field 12 = x" gives 12, and "Field 19 = x" gives 0, as 18 is the
// highest number accepted.
int ImportFieldNumber(const QString &entry)
{
    if (entry.size() < 8 || !entry.startsWith(QLatin1String("Field ")))
        return 0;
    const QChar tens = entry.at(6);
    const QChar units = entry.at(7);
    if (tens >= u'1' && tens <= u'9' && units == u' ')
        return tens.unicode() - u'0';
    if (tens == u'1' && units >= u'0' && units <= u'8')
        return 10 + (units.unicode() - u'0');
    return 0;
}

ImportFirstLine ReadImportFirstLine(const QString &fileName, QChar delimiter, bool quoted)
{
    ImportFirstLine first;
    // The samples are read the way the import will read the file.
    ImportRecordReader reader;
    if (!reader.open(fileName, delimiter, quoted))
        return first;
    QString record;
    if (reader.readRecord(&record))
        first.fields = SplitImportLine(record, delimiter, quoted);
    // When no record comes back, the fields stay empty and this flag tells a failed read from a
    // file without records.
    first.readable = !reader.failed();
    return first;
}
