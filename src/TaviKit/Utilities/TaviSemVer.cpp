/*
 * Parses, prints, steps and checks strict three-part versions. fromString trims the text, strips
 * one v, splits on '.' and runs each piece through parseInteger, rejecting negatives; parse throws
 * on the same failures. bumped raises one component and zeroes those below it, throwing rather
 * than pass the 64-bit maximum. validateTransition accepts only the single exact step and
 * classifies any other forward move by its leading difference.
 */
#include "TaviKit/Utilities/TaviSemVer.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviSemVerError.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The standard integer-from-text rule: at most one sign, then one or more
// ASCII digits, within the signed 64-bit range.
std::optional<qint64> parseInteger(const QString &piece)
{
    qsizetype i = 0;
    bool negative = false;
    if (!piece.isEmpty() && (piece[0] == QLatin1Char('+') || piece[0] == QLatin1Char('-'))) {
        negative = piece[0] == QLatin1Char('-');
        i = 1;
    }
    // A lone sign or an empty piece has no digits and fails, so "1..2" is rejected through its
    // empty middle piece.
    if (i >= piece.size())
        return std::nullopt;
    // Accumulate as a negative number so that the smallest value fits too.
    qint64 value = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = int(c - u'0');
        // Tests for overflow before the step. With 922337203685477580 accumulated as
        // -922337203685477580, digit 8 reaches exactly the minimum, while digit 9 fails here.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" without a minus sign
        // fails here.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace

// Clamps negative components to 0, so TaviSemVer(-1, 2, 3) is 0.2.3; fromJson assigns the fields
// directly and bypasses this.
TaviSemVer::TaviSemVer(qint64 majorValue, qint64 minorValue, qint64 patchValue)
    : major(majorValue < 0 ? 0 : majorValue)
    , minor(minorValue < 0 ? 0 : minorValue)
    , patch(patchValue < 0 ? 0 : patchValue)
{
}

QString TaviSemVer::description() const
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.')
        + QString::number(patch);
}

std::optional<TaviSemVer> TaviSemVer::fromString(const QString &text)
{
    QString trimmed = text.trimmed();
    // Only one letter is stripped, so "vv1.0.0" fails.
    if (trimmed.startsWith(QLatin1Char('v')) || trimmed.startsWith(QLatin1Char('V')))
        trimmed.remove(0, 1);
    const QStringList pieces = trimmed.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    qint64 values[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> value = parseInteger(pieces[i]);
        // parseInteger accepts a sign, so "1.+2.3" reads as 1.2.3 and "-0" as 0; any other
        // negative piece fails here.
        if (!value || *value < 0)
            return std::nullopt;
        values[i] = *value;
    }
    return TaviSemVer(values[0], values[1], values[2]);
}

TaviSemVer TaviSemVer::parse(const QString &text)
{
    if (std::optional<TaviSemVer> version = fromString(text))
        return *version;
    throw TaviSemVerError::invalidFormat(text);
}

TaviSemVer TaviSemVer::bumped(TaviVersionBumpKind kind) const
{
    // A build step returns the version unchanged, and lower components reset to 0: 1.4.2 gives
    // 1.4.3, 1.5.0 or 2.0.0.
    switch (kind) {
    case TaviVersionBumpKind::build:
        return *this;
    case TaviVersionBumpKind::patch:
        if (patch == kMax)
            throw TaviSemVerError::componentOverflow(kind, description());
        return TaviSemVer(major, minor, patch + 1);
    case TaviVersionBumpKind::minor:
        if (minor == kMax)
            throw TaviSemVerError::componentOverflow(kind, description());
        return TaviSemVer(major, minor + 1, 0);
    case TaviVersionBumpKind::major:
        break;
    }
    // Reached for major and for any value outside the listed enumerators.
    if (major == kMax)
        throw TaviSemVerError::componentOverflow(kind, description());
    return TaviSemVer(major + 1, 0, 0);
}

void TaviSemVer::validateTransition(const TaviSemVer &from, const TaviSemVer &to, TaviVersionBumpKind kind)
{
    if (to < from)
        throw TaviSemVerError::downgradeNotAllowed(from.description(), to.description());
    try {
        if (from.bumped(kind) == to)
            return;
    } catch (const TaviSemVerError &) {
        // A component at its largest value cannot take the step: classify below.
    }
    // Differences of decoded values may exceed the 64-bit range.
    const __int128 majorStep = __int128(to.major) - from.major;
    const __int128 minorStep = __int128(to.minor) - from.minor;
    const __int128 patchStep = __int128(to.patch) - from.patch;
    // The leading non-zero difference decides. 1.2.3 to 1.4.0 has step 2 and is a multi-step jump.
    // 1.2.3 to 2.0.1 under major has step 1, and 1.2.3 to 1.2.3 under patch has step 0; both are
    // the wrong kind.
    const __int128 step = majorStep != 0 ? majorStep : (minorStep != 0 ? minorStep : patchStep);
    if (step >= 2)
        throw TaviSemVerError::multiStepJumpBlocked(from.description(), to.description());
    throw TaviSemVerError::unexpectedBumpKind(kind, from.description(), to.description());
}

QJsonObject TaviSemVer::toJson() const
{
    return QJsonObject{{QStringLiteral("major"), major}, {QStringLiteral("minor"), minor},
                       {QStringLiteral("patch"), patch}};
}

// Negative components are kept as read. The reader decides what counts as a valid integer, and
// reader.ok() being false means no version.
std::optional<TaviSemVer> TaviSemVer::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader reader(object);
    TaviSemVer version;
    version.major = reader.int64("major");
    version.minor = reader.int64("minor");
    version.patch = reader.int64("patch");
    if (!reader.ok())
        return std::nullopt;
    return version;
}

// Hashes the same three fields that operator== compares, so equal versions hash alike.
size_t qHash(const TaviSemVer &version, size_t seed) noexcept
{
    return qHashMulti(seed, version.major, version.minor, version.patch);
}
