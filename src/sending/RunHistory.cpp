#include "sending/RunHistory.h"

#include "sending/SendingRun.h"

#include "platform/FileRead.h"
#include "platform/FileSave.h"
#include "platform/Folders.h"

#include <QFile>

QString RunHistory::folder()
{
    return Folders::withSlash(Folders::dataFolder()) + QStringLiteral("History/");
}

QString RunHistory::SubjectToFileName(const QString &subject)
{
    QString kept;
    kept.reserve(subject.size());
    for (const QChar c : subject) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == ' ' || u == '-')
            kept.append(c);
    }
    return kept.isEmpty() ? QStringLiteral("No Subject") : kept;
}

QString RunHistory::HistoryBase(const QString &folder, const QDateTime &when,
                                const QString &subject)
{
    const QString base = Folders::withSlash(folder) + when.toString(QStringLiteral("MM-dd-yyyy"))
        + QLatin1Char('_') + when.toString(QStringLiteral("HH-mm-ss")) + QLatin1Char('_')
        + SubjectToFileName(subject).left(64);
    QString candidate = base;
    for (int n = 2; QFile::exists(candidate + QStringLiteral(".txt"))
                    || QFile::exists(candidate + QStringLiteral(".eml"));
         ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

bool RunHistory::WriteReport(const QString &historyBase, const QString &report)
{
    return bool(FileSave::write(historyBase + QStringLiteral(".txt"),
                                report.toUtf8() + QByteArrayLiteral("\r\n")));
}

namespace {

// "12 messages sent during process.", "3 messages not sent: ...", and the line that
// says what could not be kept in the history.
bool isClosingLine(QByteArrayView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits > 0 && line.sliced(digits).startsWith(" messages "))
        return true;
    const QByteArray notKept = QByteArray(SendingRun::NotKeptLine).left(
        QByteArray(SendingRun::NotKeptLine).indexOf("%1"));
    return line.startsWith(notKept);
}

} // namespace

bool RunHistory::ReportIsWhole(const QString &reportPath)
{
    // The closing lines are a few short ones, the line of what could not be kept in
    // the history the longest of them (a folder and two reasons).
    constexpr qint64 TailBytes = 16 * 1024;
    constexpr int MostClosingLines = 8;
    const FileRead::Result tail = FileRead::readTail(reportPath, TailBytes);
    if (!tail)
        return false;
    // The run's last line and the CR LF that only a whole file ends with: a write
    // that failed leaves the file taking nothing more.
    QList<QByteArrayView> lines;
    QByteArrayView rest(tail.bytes);
    if (!rest.endsWith("\r\n\r\n"))
        return false;
    rest.chop(4);
    const QByteArray completed(SendingRun::CompletedLine);
    for (int n = 0; n <= MostClosingLines; ++n) {
        const qsizetype cut = QByteArray::fromRawData(rest.data(), rest.size()).lastIndexOf("\r\n");
        const QByteArrayView line = cut < 0 ? rest : rest.sliced(cut + 2);
        if (line == completed)
            return cut >= 0 || qint64(tail.bytes.size()) < TailBytes;
        // Only the counts and the line of what was not kept follow the run's last
        // line; a recipient's lines never stand there.
        if (cut < 0 || !isClosingLine(line))
            return false;
        rest.truncate(cut);
    }
    return false;
}
