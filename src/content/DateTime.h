#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

// The eight texts of the date and time dialog. Each reads the clock once and
// writes the date and time the way the user's locale (Qt's default locale, the
// system's unless a test sets another) separates and names them.
namespace DateTime {

using Clock = std::function<QDateTime()>;
// Replaces the system clock (tests); an empty clock restores it.
void setClock(Clock clock);
QDateTime now();

// "m/d/yy", "mm/dd/yyyy", "yyyy/mm/dd", "dddd, mmmm dd, yyyy".
QString DateFormat1();
QString DateFormat2();
QString DateFormat3();
QString DateFormat4();
// 12-hour "hh:mm:ss" without marker; 24-hour "hh:mm:ss"; 12-hour with " AM"/" PM";
// 24-hour digits with the 12-hour marker, as the original wrote it.
QString TimeFormat1();
QString TimeFormat2();
QString TimeFormat3();
QString TimeFormat4();

// The same texts for a given moment and locale.
QString dateText(int format, const QDateTime &moment, const QLocale &locale);
QString timeText(int format, const QDateTime &moment, const QLocale &locale);

// The separators the locale writes between day, month and year and between hour,
// minute and second.
QString dateSeparator(const QLocale &locale);
QString timeSeparator(const QLocale &locale);

} // namespace DateTime
