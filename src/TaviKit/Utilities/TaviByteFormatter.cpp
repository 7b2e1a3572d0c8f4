/*
 * Turns byte counts, rates and durations into short texts by choosing a unit from fixed decimal
 * thresholds and printing with QString::number. It also computes a saving percentage and quotes
 * CSV fields.
 */
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include "TaviKit/Localization/TaviGraphemes.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace TaviByteFormatter {

// QString::number is locale-independent, unlike printf after setlocale().
static QString fixed(double value, int decimals, const char *unit)
{
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit);
}

QString format(qint64 bytes)
{
    // A negative count prints as "0 B".
    const qint64 n = bytes < 0 ? 0 : bytes;
    if (n <= 999)
        return QString::number(n) + QStringLiteral(" B");
    // For example, 1,500 gives "1.5 KB" and 2,500,000,000 gives "2.50 GB".
    if (n <= 999'999)
        return fixed(double(n) / 1e3, 1, "KB");
    if (n <= 999'999'999)
        return fixed(double(n) / 1e6, 1, "MB");
    if (n <= 999'999'999'999)
        return fixed(double(n) / 1e9, 2, "GB");
    return fixed(double(n) / 1e12, 2, "TB");
}

QString formatRate(double bytesPerSecond)
{
    const double r = (std::isnan(bytesPerSecond) || bytesPerSecond < 0) ? 0.0 : bytesPerSecond;
    // Below 1,000, the rate is rounded to whole bytes, so 999.4 gives "999 B/s".
    if (r < 1e3)
        return QString::number(qint64(std::round(r))) + QStringLiteral(" B/s");
    if (r < 1e6)
        return fixed(r / 1e3, 1, "KB/s");
    if (r < 1e9)
        return fixed(r / 1e6, 1, "MB/s");
    return fixed(r / 1e9, 2, "GB/s");
}

QString formatDuration(double seconds)
{
    // NaN reads as 0; values beyond the 64-bit range are clamped to it.
    qint64 t = 0;
    if (!std::isnan(seconds)) {
        const double n = std::round(seconds);
        // 9223372036854775807.0 rounds to 2^63 as a double, so the comparison clamps anything that
        // qint64 cannot hold. Negative values stay 0.
        if (n >= 9223372036854775807.0)
            t = std::numeric_limits<qint64>::max();
        else if (n > 0)
            t = qint64(n);
    }
    const auto twoDigits = [](qint64 value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    // Under an hour, the text is mm:ss, so 59.6 rounds to 60 and gives "01:00". From one hour on,
    // it is h:mm:ss, so 3661 gives "1:01:01".
    if (t < 3600)
        return twoDigits(t / 60) + QLatin1Char(':') + twoDigits(t % 60);
    return QString::number(t / 3600) + QLatin1Char(':') + twoDigits((t % 3600) / 60) + QLatin1Char(':')
        + twoDigits(t % 60);
}

double savingsPercent(qint64 original, qint64 optimized)
{
    if (original <= 0)
        return 0.0;
    // A larger optimized size gives a negative result; for example, 100 to 120 gives -20.
    return (double(original) - double(optimized)) / double(original) * 100.0;
}

QString csvSafeField(const QString &text)
{
    QString field = text;
    // Only the first grapheme is tested, so "=SUM(A1)" becomes "'=SUM(A1)" before quoting.
    const QString first = TaviGraphemes::left(text, 1);
    static const QStringList risky = {QStringLiteral("="), QStringLiteral("+"), QStringLiteral("-"),
                                      QStringLiteral("@"), QStringLiteral("\t"), QStringLiteral("\r")};
    if (risky.contains(first))
        field.prepend(QLatin1Char('\''));
    // Inner quotes are doubled, so a"b becomes "a""b".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace TaviByteFormatter
