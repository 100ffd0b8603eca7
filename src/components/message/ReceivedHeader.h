#pragma once

#include <QDateTime>
#include <QString>

// One trace entry of a message: a "Received" header taken apart into its clauses
// ("from", "by", "via", "with", "id", "for") and its date.
struct TimeStamp
{
    QString By;
    QString For;
    QString From;
    QString ID;
    QString Protocol;   // the "with" clause
    QString Via;
    // The date as the header gives it, in the header's own zone; invalid when
    // the header carries no readable date.
    QDateTime DateTime;
    // Minutes to add to DateTime to reach UTC: -60 for "+0100".
    int TimeZoneBias = 0;
};

class ReceivedHeader
{
public:
    // Reads an unfolded header value. Comments stay with the clause they follow;
    // a keyword inside a comment or an angle address is no keyword.
    static TimeStamp parse(const QString &value);

    // RFC 5322 date, as used after the ";" of a trace header. Invalid when unreadable.
    static QDateTime parseDate(const QString &text);
};
