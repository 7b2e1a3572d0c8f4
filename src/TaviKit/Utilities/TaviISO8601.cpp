/*
 * Writes and reads the exchange files' date-time text by fixed character positions, with no help
 * from Qt's own ISO parsing. format() renders an instant as UTC whole seconds, and parse() checks
 * each field at its place, applies the numeric offset and returns the UTC instant.
 * formatMilliseconds() builds on format() and appends three fraction digits. parseFractional()
 * cuts the fraction out, hands the rest to parse() and adds the milliseconds back.
 */
#include "TaviKit/Utilities/TaviISO8601.h"

namespace TaviISO8601 {

QString format(const QDateTime &instant)
{
    const qint64 seconds = instant.toSecsSinceEpoch();
    // Going through seconds since the epoch gives the same instant in UTC whatever time spec the
    // input carries, so the printed fields are UTC.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

namespace {

// Reads exactly `width` ASCII digits at `pos`.
bool digits(const QString &s, qsizetype pos, int width, int &out)
{
    // A text too short fails here instead of being read past its end; a sign or a space counts as
    // a non-digit.
    if (pos + width > s.size())
        return false;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const QChar c = s.at(pos + i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    out = value;
    return true;
}

bool at(const QString &s, qsizetype pos, char c)
{
    // A position past the end compares false, so a cut-off text is refused.
    return pos < s.size() && s.at(pos) == QLatin1Char(c);
}

} // namespace

std::optional<QDateTime> parse(const QString &text)
{
    // YYYY-MM-DDTHH:MM:SS then Z or +HH:MM / -HH:MM
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || !at(text, 4, '-') || !digits(text, 5, 2, month) || !at(text, 7, '-')
        || !digits(text, 8, 2, day) || !at(text, 10, 'T') || !digits(text, 11, 2, hour) || !at(text, 13, ':')
        || !digits(text, 14, 2, minute) || !at(text, 16, ':') || !digits(text, 17, 2, second))
        return std::nullopt;

    int offsetSeconds = 0;
    // Requiring exactly 20 or 25 characters means any trailing text is refused.
    if (text.size() == 20 && at(text, 19, 'Z')) {
        offsetSeconds = 0;
    } else if (text.size() == 25 && (at(text, 19, '+') || at(text, 19, '-')) && at(text, 22, ':')) {
        int oh, om;
        if (!digits(text, 20, 2, oh) || !digits(text, 23, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // "+02:00" gives 7200 seconds and "-05:30" gives -19800.
        offsetSeconds = (oh * 3600 + om * 60) * (at(text, 19, '-') ? -1 : 1);
    } else {
        return std::nullopt;
    }

    const QDate date(year, month, day);
    // QDate refuses days such as February 30; a second of 60 is refused too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDateTime local(date, QTime(hour, minute, second), Qt::UTC);
    // Subtracting the offset turns local time into UTC: "2026-05-01T11:30:00+02:00" becomes
    // 09:30:00Z.
    const QDateTime utc = local.addSecs(-offsetSeconds);
    // The offset can carry the instant out of the years format() writes with
    // four digits ("9999-12-31T23:30:00-01:00" is in year 10000).
    const int utcYear = utc.date().year();
    if (utcYear < 1 || utcYear > 9999)
        return std::nullopt;
    return utc;
}

QString formatMilliseconds(const QDateTime &instant)
{
    // Whole seconds toward the past, so an instant before 1970 keeps a positive fraction.
    const qint64 msecs = instant.toMSecsSinceEpoch();
    // For -1 ms, -1 % 1000 is -1; adding 1000 and taking modulo 1000 gives 999, so the whole
    // seconds fall at -1000 ms and the text ends "23:59:59.999Z".
    const qint64 milliseconds = ((msecs % 1000) + 1000) % 1000;
    const QString whole = format(QDateTime::fromMSecsSinceEpoch(msecs - milliseconds, Qt::UTC));
    return whole.left(19) + QString::asprintf(".%03dZ", int(milliseconds));
}

std::optional<QDateTime> parseFractional(const QString &text)
{
    if (!at(text, 19, '.'))
        return parse(text);
    qsizetype end = 20;
    while (end < text.size() && text.at(end) >= QLatin1Char('0') && text.at(end) <= QLatin1Char('9'))
        ++end;
    // A dot with no digit after it is refused.
    if (end == 20)
        return std::nullopt;
    // The text without its fraction goes through parse(), so the length and offset rules are the
    // same as there.
    const std::optional<QDateTime> whole = parse(text.left(19) + text.mid(end));
    if (!whole)
        return std::nullopt;
    // Padding and then cutting to three digits: ".5" gives 500 ms, ".25" gives 250, and ".123456"
    // gives 123, with the later digits dropped rather than rounded.
    const int milliseconds = (text.mid(20, end - 20) + QStringLiteral("00")).left(3).toInt();
    return whole->addMSecs(milliseconds);
}

} // namespace TaviISO8601
