/*
 * Turns a downloaded version file into a verdict. interpret() first rejects a body without the
 * expected shape, then CompareVersions() reduces both versions to three numbers and compares
 * those. It works on text alone, without network or shared state.
 */
#include "tools/UpdateCheck.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Gives three numbers whatever the text holds: "9.10" becomes 9, 10, 0, and a part that is no
// number becomes 0.
QList<qulonglong> numbers(const QString &version)
{
    QList<qulonglong> fields;
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i)
        fields.append(i < parts.size() ? parts.at(i).toULongLong() : 0);
    return fields;
}

} // namespace

QString UpdateCheck::CompareVersions(const QString &running, const QString &published)
{
    const QList<qulonglong> mine = numbers(running);
    const QList<qulonglong> site = numbers(published);
    // Lists compare from the left: 9, 10, 1 against 9, 9, 10 is settled by 10 over 9.
    if (site < mine)
        return QLatin1String(MyVersion);
    if (site == mine)
        return QLatin1String(SameVersion);
    return QLatin1String(SiteVersion);
}

std::optional<UpdateCheck::Outcome> UpdateCheck::interpret(const std::optional<QByteArray> &body,
                                                           const QString &running)
{
    if (!body || body->isEmpty() || body->size() > LargestBody)
        return std::nullopt;
    // One character per byte, as the version file is written.
    const QStringList fields = QString::fromLatin1(*body).split(QLatin1Char('+'));
    if (fields.size() < 2)
        return std::nullopt;
    // Nine digits fit the 64-bit conversion in numbers(), which would turn an overflow into 0.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    if (!dotted.match(fields.at(0)).hasMatch())
        return std::nullopt;
    return Outcome{CompareVersions(running, fields.at(0)), fields.at(0), fields.at(1)};
}

QString UpdateCheck::runningVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(POSTRIDER_VERSION_MAJOR).arg(POSTRIDER_VERSION_MINOR).arg(POSTRIDER_VERSION_PATCH);
}
