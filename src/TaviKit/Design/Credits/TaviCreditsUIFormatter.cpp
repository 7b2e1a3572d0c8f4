#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"

#include "TaviKit/Localization/TaviText.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace TaviCreditsUIFormatter {

namespace {

// Drops trailing zeros of the fraction of `text` (decimal mark `point`) down to `minimumDigits`,
// and the mark itself when no digit is left.
QString trimFraction(QString text, QChar point, int minimumDigits)
{
    const qsizetype mark = text.lastIndexOf(point);
    if (mark < 0)
        return text;
    qsizetype end = text.size();
    while (end - mark - 1 > minimumDigits && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end - mark - 1 == 0)
        end = mark;
    text.truncate(end);
    return text;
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
    const QLocale locale(language.rawValue());
    const QString text = locale.toString(amount, 'f', maximumDigits);
    if (text.isEmpty())
        return QString::asprintf("%.1f", amount);
    return trimFraction(text, locale.decimalPoint().at(0), minimumDigits);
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
        return {false, std::nullopt};
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> number = wholeNumber(cleaned);
    if (!number || std::isnan(*number) || std::isinf(*number) || *number < 0)
        return {false, std::nullopt};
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
