#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"

#include "TaviKit/Localization/TaviText.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace TaviCreditsUIFormatter {

namespace {

// Drops trailing zeros (`zero`, the locale's own zero digit) of the fraction of `text` (decimal
// mark `point`) down to `minimumDigits`, and the mark itself when no digit is left.
QString trimFraction(QString text, const QString &point, const QString &zero, int minimumDigits)
{
    const qsizetype mark = text.lastIndexOf(point);
    if (mark < 0 || zero.isEmpty())
        return text;
    // A locale's digits all take as many code units as its zero.
    const qsizetype fractionStart = mark + point.size();
    const qsizetype keep = fractionStart + minimumDigits * zero.size();
    qsizetype end = text.size();
    while (end > keep && QStringView(text).first(end).endsWith(zero))
        end -= zero.size();
    text.truncate(end == fractionStart ? mark : end);
    return text;
}

// `amount` (finite, not negative) rounded to `digits` fraction digits, halves to the even digit,
// as a plain decimal text ("0.12"). The amount is taken as the shortest decimal that reads back
// as it, so 0.125 is a half (0.12) and 2.675 is one too (2.68), as a person reading them expects.
QString roundedHalfToEven(double amount, int digits)
{
    char buffer[400];
    const auto [stop, error] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(amount, 'f', digits);
    const QByteArray decimal(buffer, stop - buffer);
    const qsizetype point = decimal.indexOf('.');
    const QByteArray whole = point < 0 ? decimal : decimal.left(point);
    const QByteArray fraction = point < 0 ? QByteArray() : decimal.mid(point + 1);
    if (fraction.size() <= digits)
        return QString::fromLatin1(decimal);
    // Every kept digit in one run, then the dropped part decides.
    QByteArray kept = whole + fraction.left(digits);
    const char first = fraction.at(digits);
    const bool restIsZero = fraction.sliced(digits + 1).count('0') == fraction.size() - digits - 1;
    const bool up = first > '5' || (first == '5' && (!restIsZero || (kept.back() - '0') % 2 == 1));
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0)
            kept.prepend('1');
        else
            ++kept[i];
    }
    const qsizetype wholeDigits = kept.size() - digits;
    QByteArray out = kept.left(wholeDigits);
    if (digits > 0)
        out += '.' + kept.mid(wholeDigits);
    return QString::fromLatin1(out);
}

// A whole part of 1 to 3 digits not starting with 0, one separator, exactly three digits.
bool mayBeThousandsGrouping(const QString &text)
{
    static const QRegularExpression grouping(QStringLiteral("^\\+?[1-9][0-9]{0,2}[.,][0-9]{3}$"));
    return grouping.match(text).hasMatch();
}

std::optional<double> wholeNumber(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    if (text.isEmpty() || bytes.size() != text.size())
        return std::nullopt;
    // A leading "+" is a sign like "-"; from_chars takes only the latter.
    if (bytes.startsWith('+')) {
        bytes.remove(0, 1);
        if (bytes.isEmpty() || bytes.startsWith('-') || bytes.startsWith('+'))
            return std::nullopt;
    }
    double value = 0;
    const char *const end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

QString formatCredits(double amount, TaviLanguage language)
{
    if (!(amount > 0) || !std::isfinite(amount))
        amount = 0;
    int minimumDigits = 0;
    int maximumDigits = 0;
    if (amount < 100) {
        const bool nearWhole = std::abs(std::round(amount) - amount) < 0.005;
        minimumDigits = nearWhole ? 0 : 1;
        maximumDigits = nearWhole ? 1 : 2;
    }
    // Rounded here, half to even; the locale then only writes the digits it is given.
    const double rounded = roundedHalfToEven(amount, maximumDigits).toDouble();
    const QLocale locale(language.rawValue());
    const QString text = locale.toString(rounded, 'f', maximumDigits);
    if (text.isEmpty())
        return QString::asprintf("%.1f", amount);
    return trimFraction(text, locale.decimalPoint(), locale.zeroDigit(), minimumDigits);
}

QString formatCreditsWithUnit(double amount, TaviLanguage language)
{
    return formatCredits(amount, language) + QLatin1Char(' ')
           + taviText(QStringLiteral("cr"), QStringLiteral("kr"), language);
}

QString formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return {};
    const double gigabytes = double(bytes) / 1073741824.0;
    if (gigabytes >= 1)
        return QString::asprintf("%.1f GB", gigabytes);
    return QString::asprintf("%.0f MB", double(bytes) / 1048576.0);
}

LimitInput parseLimitInput(const QString &text)
{
    QString cleaned = text.trimmed();
    if (cleaned.isEmpty())
        return {true, std::nullopt};
    cleaned.remove(QLatin1Char(' '));
    if (mayBeThousandsGrouping(cleaned))
        return {false, std::nullopt, Refusal::ambiguousGrouping};
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> number = wholeNumber(cleaned);
    if (!number || std::isnan(*number) || std::isinf(*number) || *number < 0)
        return {false, std::nullopt, Refusal::notANumber};
    if (*number == 0)
        return {true, std::nullopt};
    return {true, *number};
}

QString editableNumberText(std::optional<double> credits)
{
    if (!credits || !(*credits > 0) || !std::isfinite(*credits))
        return {};
    const double value = *credits;
    const double rounded = std::round(value);
    if (std::abs(rounded - value) < 0.005) {
        if (rounded == 0)
            return QString::number(value, 'f', QLocale::FloatingPointShortest);
        return QString::number(rounded, 'f', 0);
    }
    return QString::asprintf("%.2f", value);
}

} // namespace TaviCreditsUIFormatter
