#include "sending/RunHistory.h"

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
