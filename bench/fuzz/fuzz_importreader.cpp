// Feeds arbitrary bytes, as a recipient file, to the import's line and record reader,
// its field splitting and its address scanner, and checks what they promise: every
// pass over the file sees the same records, records and lines stay within their
// bounds and hold no line end (but inside a quoted field), a line cut at the bound
// keeps whole UTF-8 characters, a plain line has one field more than it has
// delimiters, a quoted record's fields come back byte for byte through the export's
// quoting, and every address found is UTF-8 without blanks or controls and with one
// "@", the same whether the text comes whole or in pieces; a UTF-16 file reads the
// same in the reader's pieces as whole. The first byte chooses the delimiter and the
// quotation option.
#include "FuzzCheck.h"
#include "recipients/AddressScanner.h"
#include "transfer/DelimitedValue.h"
#include "transfer/ImportFields.h"
#include "transfer/ImportTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// One scratch file per process: libFuzzer's -jobs workers share FUZZ_WORK.
QString scratchFile()
{
    static const QString file = [] {
        const char *env = getenv("FUZZ_WORK");
        const QString base = env ? QString::fromLocal8Bit(env) : QDir::tempPath();
        const QString folder =
            base + QStringLiteral("/postrider-fuzz-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(folder);
        return QDir(folder).absoluteFilePath(QStringLiteral("import.txt"));
    }();
    return file;
}

QList<QByteArray> addressesInPieces(QByteArrayView text, size_t seed)
{
    QList<QByteArray> found;
    const AddressScanner::Found collect = [&](QByteArrayView a) { found.append(a.toByteArray()); };
    AddressScanner scanner;
    qsizetype at = 0;
    while (at < text.size()) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const qsizetype size = qMin<qsizetype>(text.size() - at, 1 + qsizetype(seed >> 60));
        scanner.feed(text.sliced(at, size), collect);
        at += size;
    }
    scanner.finish(collect);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char16_t delimiters[] = {u'\t', u':', u' ', u',', u';'};
    const QChar delimiter(delimiters[(data[0] & 7) % 5]);
    const bool quoted = data[0] & 8;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString name = scratchFile();
    {
        QFile file(name);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(bytes.data(), bytes.size()) == bytes.size());
    }

    const ImportFileSurvey survey = SurveyImportFile(name, delimiter, quoted);
    require(survey.readable);
    require(survey.bytes == bytes.size());

    // A UTF-16 file comes out in pieces exactly as it reads whole: no character is
    // cut at a seam between two pieces, and what is no character is U+FFFD.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder whole(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QByteArray expected = utf8(QString(whole(bytes.sliced(2))));
        ImportByteSource source;
        require(source.open(name));
        QByteArray pieces;
        QByteArray piece;
        while (source.read(&piece))
            pieces += piece;
        require(!source.failed());
        require(pieces == expected);
    }

    ImportLineReader lines;
    require(lines.open(name));
    QByteArray line;
    qint64 lineCount = 0;
    while (lines.readLine(&line)) {
        require(lines.lineNumber() == ++lineCount);
        require(line.size() <= ImportLineReader::MaxLineBytes);
        require(!line.contains('\r'));
        require(!line.contains('\n'));
        if (lines.overlong() && IsValidUtf8(bytes))
            require(IsValidUtf8(line));
    }
    require(!lines.failed());

    ImportRecordReader records;
    require(records.open(name, delimiter, quoted));
    QString record;
    qint64 count = 0;
    while (records.readRecord(&record)) {
        ++count;
        require(record.size() <= ImportRecordReader::MaxRecordBytes + ImportLineReader::MaxLineBytes);
        // Only a quoted field holds a line end, and of a malformed record only its first
        // line is given.
        if (!quoted || records.flaw() != ImportRecordReader::Flaw::None)
            require(!record.contains(u'\r') && !record.contains(u'\n'));
        const QStringList fields = SplitImportLine(record, delimiter, quoted);
        require(record.isEmpty() == fields.isEmpty());
        if (!quoted && !record.isEmpty()) {
            require(fields.size() == record.count(delimiter) + 1);
            continue;
        }
        if (record.isEmpty())
            continue;
        // The export's quoting of these values reads back to the same values.
        QByteArray written;
        const char byte = char(delimiter.unicode());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                written += byte;
            AppendDelimitedValue(&written, fields.at(i).toUtf8(), byte, true);
        }
        // Compared as bytes: QString::fromUtf8 would drop a U+FEFF at the start.
        const QStringList again = SplitImportLine(Utf8Text(written), delimiter, true);
        QList<QByteArray> before;
        QList<QByteArray> after;
        for (const QString &field : fields)
            before << field.toUtf8();
        for (const QString &field : again)
            after << field.toUtf8();
        require(after == before || (fields.size() == 1 && fields.first().isEmpty()));
    }
    require(!records.failed());
    require(count == survey.lines);

    const QList<QByteArray> whole = AddressScanner::scan(bytes);
    for (const QByteArray &address : whole) {
        require(address.count('@') == 1);
        require(IsValidUtf8(address));
        for (const char c : address)
            require(static_cast<unsigned char>(c) > ' ' && c != 0x7F);
    }
    require(addressesInPieces(bytes, size) == whole);
    return 0;
}
