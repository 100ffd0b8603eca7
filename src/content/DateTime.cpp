/*
 * Turns a moment into one of four date or four time texts, chosen by number. The separators come
 * from the locale's short patterns, while the order of the fields is fixed by the format. The
 * numbered functions at the end combine the current moment with the default locale, and the moment
 * comes from a clock that can be replaced.
 */
#include "content/DateTime.h"

namespace DateTime {

namespace {

// Built on first use and empty until setClock() fills it.
Clock &clock()
{
    static Clock theClock;
    return theClock;
}

// The first character of a locale's short pattern that is neither a field letter
// nor a quote nor a blank: what the locale puts between the fields.
QString separatorIn(const QString &pattern, const QString &fallback)
{
    // "M/d/yy" gives "/", and "dd. MM. yyyy" gives "." without its blank. A pattern with nothing
    // but letters, quotes and blanks falls through to the fallback.
    for (const QChar c : pattern)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return QString(c);
    return fallback;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString marker(const QTime &time)
{
    return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

int twelveHour(const QTime &time)
{
    // Hours 0 and 12 both leave 0 and are shown as 12; 13 becomes 1.
    const int hour = time.hour() % 12;
    return hour == 0 ? 12 : hour;
}

} // namespace

void setClock(Clock clock)
{
    // The parameter hides the function of the same name, hence the qualified call.
    DateTime::clock() = std::move(clock);
}

QDateTime now()
{
    // An empty clock means the system's time, so setting an empty one restores it.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

QString dateSeparator(const QLocale &locale)
{
    return separatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
}

QString timeSeparator(const QLocale &locale)
{
    return separatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

QString dateText(int format, const QDateTime &moment, const QLocale &locale)
{
    const QDate date = moment.date();
    const QString sep = dateSeparator(locale);
    switch (format) {
    case 1:
        // With "/" as separator, 5 March 2024 reads 3/5/24 here; the year 2007 would give 07.
        return QString::number(date.month()) + sep + QString::number(date.day()) + sep
               + twoDigits(date.year() % 100);
    case 2:
        return twoDigits(date.month()) + sep + twoDigits(date.day()) + sep
               + QString::number(date.year());
    case 3:
        return QString::number(date.year()) + sep + twoDigits(date.month()) + sep
               + twoDigits(date.day());
    case 4:
        // The texts are filled in together, so a percent sign inside a name could not be taken for
        // a placeholder.
        return QStringLiteral("%1, %2 %3, %4")
            .arg(locale.dayName(date.dayOfWeek(), QLocale::LongFormat),
                 locale.monthName(date.month(), QLocale::LongFormat), twoDigits(date.day()),
                 QString::number(date.year()));
    default:
        // An unknown format number gives an empty text, not an error.
        return QString();
    }
}

QString timeText(int format, const QDateTime &moment, const QLocale &locale)
{
    const QTime time = moment.time();
    const QString sep = timeSeparator(locale);
    const QString minuteSecond = twoDigits(time.minute()) + sep + twoDigits(time.second());
    switch (format) {
    case 1:
        return twoDigits(twelveHour(time)) + sep + minuteSecond;
    case 2:
        return twoDigits(time.hour()) + sep + minuteSecond;
    case 3:
        // 14:05:09 becomes "02:05:09 PM" when the separator is a colon.
        return twoDigits(twelveHour(time)) + sep + minuteSecond + u' ' + marker(time);
    case 4:
        // Built from the parts with plain colons, outside any time pattern.
        return twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':'
               + twoDigits(time.second()) + u' ' + marker(time);
    default:
        return QString();
    }
}

// Each of these calls reads the clock anew, so a date and a time fetched separately may fall on
// either side of midnight.
QString DateFormat1() { return dateText(1, now(), QLocale()); }
QString DateFormat2() { return dateText(2, now(), QLocale()); }
QString DateFormat3() { return dateText(3, now(), QLocale()); }
QString DateFormat4() { return dateText(4, now(), QLocale()); }
QString TimeFormat1() { return timeText(1, now(), QLocale()); }
QString TimeFormat2() { return timeText(2, now(), QLocale()); }
QString TimeFormat3() { return timeText(3, now(), QLocale()); }
QString TimeFormat4() { return timeText(4, now(), QLocale()); }

} // namespace DateTime
