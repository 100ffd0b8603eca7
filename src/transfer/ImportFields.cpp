#include "transfer/ImportFields.h"

#include "transfer/ImportTextFile.h"

namespace {

struct Delimiter
{
    const char *name;
    char16_t character;
};

constexpr Delimiter Delimiters[] = {
    {"Tab", u'\t'}, {"Colon", u':'}, {"Space", u' '}, {"Comma", u','}, {"Semicolon", u';'}};

QStringView trimBlanks(QStringView field)
{
    qsizetype first = 0;
    qsizetype last = field.size();
    while (first < last && field[first] == u' ')
        ++first;
    while (last > first && field[last - 1] == u' ')
        --last;
    return field.mid(first, last - first);
}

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

QStringList SplitImportLine(QStringView line, QChar delimiter, bool quoted)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    qsizetype start = 0;
    for (;;) {
        const qsizetype cut = line.indexOf(delimiter, start);
        QStringView field = trimBlanks(line.mid(start, (cut < 0 ? line.size() : cut) - start));
        if (quoted && field.size() >= 2)
            field = field.mid(1, field.size() - 2);
        fields.append(field.toString());
        if (cut < 0)
            return fields;
        start = cut + 1;
    }
}

QString ImportFieldEntry(int number, const QString &value)
{
    return QStringLiteral("Field ") + QString::number(number) + QStringLiteral(" = ") + value;
}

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
    // The samples are decoded the way the import will read the file.
    const ImportFileSurvey survey = SurveyImportFile(fileName);
    ImportLineReader reader;
    if (!survey.readable || !reader.open(fileName))
        return first;
    QByteArray line;
    if (reader.readLine(&line))
        first.fields = SplitImportLine(DecodeImportText(line, survey.encoding), delimiter, quoted);
    first.readable = !reader.failed();
    return first;
}
