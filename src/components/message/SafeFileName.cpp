#include "components/message/SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

// The longest name most file systems take, in UTF-16 units kept well below 255 bytes.
constexpr qsizetype MaxNameLength = 120;

QString numbered(const QString &stem, const QString &suffix, int number)
{
    return number < 2 ? stem + suffix : QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(suffix);
}

// A taken "name (2).txt" goes on as "name (3).txt", not "name (2) (2).txt".
QString firstFree(const QString &name, const std::function<bool(const QString &)> &taken)
{
    if (!taken(name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    int number = 2;
    static const QRegularExpression counted(QStringLiteral("^(.*\\S) \\((\\d{1,6})\\)$"));
    if (const QRegularExpressionMatch m = counted.match(stem); m.hasMatch()) {
        stem = m.captured(1);
        number = m.captured(2).toInt() + 1;
    }
    for (;; ++number) {
        const QString candidate = numbered(stem, suffix, number);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace

QString SafeFileName::plain(const QString &name, const QString &fallback)
{
    QString last = name;
    const qsizetype cut = std::max(last.lastIndexOf(QLatin1Char('/')),
                                   last.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        last = last.mid(cut + 1);

    QString clean;
    clean.reserve(last.size());
    for (const QChar c : std::as_const(last)) {
        // Windows' reserved characters go too, so the name survives a copy to
        // any disk; a colon would also make a drive or a stream of it there.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || QStringLiteral(":*?\"<>|").contains(c))
            continue;
        clean += c;
    }
    if (clean.size() > MaxNameLength) {
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        clean = clean.left(MaxNameLength - suffix.size()) + suffix;
    }
    // A run of dots shrinks to one dot or none; no new run can come of it.
    clean.replace(QLatin1String(".."), QLatin1String(""));
    while (clean.startsWith(QLatin1Char('.')) || clean.startsWith(QLatin1Char(' ')))
        clean.remove(0, 1);
    while (clean.endsWith(QLatin1Char('.')) || clean.endsWith(QLatin1Char(' ')))
        clean.chop(1);
    return clean.isEmpty() ? fallback : clean;
}

QString SafeFileName::unique(const QString &name, const QStringList &taken)
{
    return firstFree(name, [&](const QString &candidate) {
        return taken.contains(candidate, Qt::CaseInsensitive);
    });
}

QString SafeFileName::freeIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    return firstFree(name, [&](const QString &candidate) {
        const QFileInfo info(dir.filePath(candidate));
        return info.exists() || info.isSymLink();
    });
}
