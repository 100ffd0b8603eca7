/*
 * Takes the value of a trace header apart into its from, by, via, with, id and for clauses and its
 * date. ReceivedHeader::parse cuts the value at the last ";" that is outside comments and quotes,
 * hands the right side to parseDate and runs the left side through the tokenizer, where each
 * keyword switches the field that the following tokens are added to. Nothing reports an error:
 * what cannot be read leaves an invalid date or an empty field. The only state kept between calls
 * is constant tables and patterns.
 */
#include "components/message/ReceivedHeader.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

// Comments, quoted strings and angle addresses keep their delimiters in the text and have `word`
// false, so a quoted "from" does not start a clause.
struct Token
{
    QString text;
    bool word = false;   // a bare word, which may be a keyword
};

// Splits the clause part into words, comments "(...)" (nested), quoted strings
// and angle addresses "<...>"; an unbalanced bracket runs to the end.
QList<Token> tokens(const QString &text)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == QLatin1Char('(')) {
            int depth = 0;
            for (; i < n; ++i) {
                const QChar d = text.at(i);
                // A backslash takes the next character with it, so "\)" does not close the
                // comment. At the end of the text this can push i past n, which the std::min below
                // makes good.
                if (d == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (d == QLatin1Char('('))
                    ++depth;
                else if (d == QLatin1Char(')') && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('<')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('>');
            for (++i; i < n; ++i) {
                if (text.at(i) == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (text.at(i) == close) {
                    ++i;
                    break;
                }
            }
        } else {
            // A word also ends where a bracket or quote begins: "host(note)" gives "host" and
            // "(note)". The first character is none of these, so the loop moves on by at least
            // one.
            while (i < n && !text.at(i).isSpace() && text.at(i) != QLatin1Char('(')
                   && text.at(i) != QLatin1Char('"') && text.at(i) != QLatin1Char('<'))
                ++i;
            out.append({text.mid(start, i - start), true});
            continue;
        }
        out.append({text.mid(start, std::min(i, n) - start), false});
    }
    return out;
}

// The position of the ";" before the date: the last one outside comments and quotes.
qsizetype dateSeparator(const QString &text)
{
    // Stays -1 when there is no such ";", which parse takes as a value without a date.
    qsizetype found = -1;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // A stray ")" must not take the depth below 0, or a later ";" would no longer be seen
            // at depth 0.
            depth = std::max(0, depth - 1);
        } else if (c == QLatin1Char(';') && depth == 0) {
            found = i;
        }
    }
    return found;
}

int monthNumber(const QString &name)
{
    static const QStringList months = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
        QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
        QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
        QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // Three letters decide, so "Sept" and "September" both give 9. An unknown name has index -1
    // and gives 0, which parseDate refuses.
    return int(months.indexOf(name.left(3).toLower())) + 1;
}

// Obsolete zone names of RFC 5322 4.3, in minutes east of UTC.
std::optional<int> zoneMinutes(const QString &zone)
{
    static const QRegularExpression numeric(QStringLiteral(R"(^([+-])(\d\d)(\d\d)$)"));
    const QRegularExpressionMatch m = numeric.match(zone);
    if (m.hasMatch()) {
        // "-0730" gives 7 * 60 + 30 = 450, returned as -450. Hours above 23 or minutes above 59
        // count as an unknown zone.
        const int minutes = m.captured(2).toInt() * 60 + m.captured(3).toInt();
        if (m.captured(2).toInt() > 23 || m.captured(3).toInt() > 59)
            return std::nullopt;
        return m.captured(1) == QLatin1String("-") ? -minutes : minutes;
    }
    const QString upper = zone.toUpper();
    if (upper == QLatin1String("UT") || upper == QLatin1String("GMT") || upper == QLatin1String("Z"))
        return 0;
    static const QList<std::pair<QString, int>> names = {
        {QStringLiteral("EST"), -5 * 60}, {QStringLiteral("EDT"), -4 * 60},
        {QStringLiteral("CST"), -6 * 60}, {QStringLiteral("CDT"), -5 * 60},
        {QStringLiteral("MST"), -7 * 60}, {QStringLiteral("MDT"), -6 * 60},
        {QStringLiteral("PST"), -8 * 60}, {QStringLiteral("PDT"), -7 * 60}};
    for (const auto &[name, minutes] : names) {
        if (upper == name)
            return minutes;
    }
    // Not an error for the date: parseDate goes on with offset 0.
    return std::nullopt;
}

} // namespace

QDateTime ReceivedHeader::parseDate(const QString &text)
{
    // [day-of-week ","] day month year hour ":" minute [":" second] zone, comments aside.
    static const QRegularExpression comment(QStringLiteral(R"(\([^()]*\))"));
    QString plain = text;
    plain.remove(comment);
    // Groups: 1 day, 2 month, 3 year, 4 hour, 5 minute, 6 second, 7 zone. The weekday is not
    // captured, so a wrong one does no harm, and text after the zone is ignored.
    static const QRegularExpression shape(QStringLiteral(
        R"(^\s*(?:[A-Za-z]{3,9}\s*,\s*)?(\d{1,2})\s+([A-Za-z]{3,9})\s+(\d{2,4})\s+)"
        R"((\d{1,2}):(\d{2})(?::(\d{2}))?\s*(\S+)?)"));
    const QRegularExpressionMatch m = shape.match(plain);
    if (!m.hasMatch())
        return QDateTime();
    const int month = monthNumber(m.captured(2));
    // "49" becomes 2049, "50" becomes 1950 and the three-digit "102" becomes 2002; four digits are
    // taken as they are.
    int year = m.captured(3).toInt();
    // Two-digit years as RFC 5322 4.3 reads them.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    else if (m.captured(3).size() == 3)
        year += 1900;
    const QDate date(year, month, m.captured(1).toInt());
    // Missing seconds give an empty capture, which toInt turns into 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (month == 0 || !date.isValid() || !time.isValid())
        return QDateTime();
    // An unknown zone counts as UTC ("-0000": the local zone is not known).
    const int offset = zoneMinutes(m.captured(7)).value_or(0);
    // The time stays as written, with its offset in seconds beside it: "+0200" is 120 minutes, so
    // 7200.
    return QDateTime(date, time, Qt::OffsetFromUTC, offset * 60);
}

TimeStamp ReceivedHeader::parse(const QString &value)
{
    TimeStamp stamp;
    const qsizetype semicolon = dateSeparator(value);
    const QString clauses = semicolon < 0 ? value : value.left(semicolon);
    if (semicolon >= 0) {
        stamp.DateTime = parseDate(value.mid(semicolon + 1));
        // The bias has the opposite sign of the offset: it is the minutes to add to the written
        // time to get UTC. "+0200" gives -120 and "-0500" gives 300. Without a valid date it keeps
        // its initial value.
        if (stamp.DateTime.isValid())
            stamp.TimeZoneBias = -stamp.DateTime.offsetFromUtc() / 60;
    }

    // Points to the field being filled. It is null until the first keyword, so tokens before that
    // are dropped.
    QString *field = nullptr;
    QString ignored;
    QStringList seen;
    // For "from a (b) by c with d" this gives From "a (b)", By "c" and Protocol "d".
    for (const Token &token : tokens(clauses)) {
        if (token.word) {
            const QString keyword = token.text.toLower();
            QString *target = nullptr;
            if (keyword == QLatin1String("from"))
                target = &stamp.From;
            else if (keyword == QLatin1String("by"))
                target = &stamp.By;
            else if (keyword == QLatin1String("via"))
                target = &stamp.Via;
            else if (keyword == QLatin1String("with"))
                target = &stamp.Protocol;
            else if (keyword == QLatin1String("id"))
                target = &stamp.ID;
            else if (keyword == QLatin1String("for"))
                target = &stamp.For;
            if (target) {
                // A clause given twice keeps its first value.
                field = seen.contains(keyword) ? &ignored : target;
                seen.append(keyword);
                continue;
            }
        }
        if (!field)
            continue;
        // Tokens are joined by one blank whatever stood between them, so "a(b)" is stored as "a
        // (b)".
        if (!field->isEmpty())
            *field += QLatin1Char(' ');
        *field += token.text;
    }
    return stamp;
}
