/*
 * Converts date-times to and from the whole-second UTC text form, and rejects any other shape on
 * reading.
 */
#include "TorJsonDates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace TorJsonDates {

QString format(const QDateTime &date)
{
    // Converts to UTC first, so 14:00 at +02:00 becomes "12:00:00Z". The format string drops any
    // milliseconds.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<QDateTime> parse(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Static, so the pattern is compiled once and reused on every call.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const auto m = pattern.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern only checks digit counts, so month 13 or hour 25 pass it; such values are
    // rejected here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace TorJsonDates
