/*
 * Converts shortcut descriptors to and from JSON objects with the keys "keyCode" and
 * "carbonModifiers". Hashes them over the same two fields that operator== compares, so they can
 * key Qt hash containers.
 */
#include "TaviKit/Hotkeys/TaviHotkeyDescriptor.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QHashFunctions>

#include <limits>

QJsonObject TaviHotkeyDescriptor::toJson() const
{
    return QJsonObject{{QStringLiteral("carbonModifiers"), qint64(carbonModifiers)},
                       {QStringLiteral("keyCode"), qint64(keyCode)}};
}

// Accepts only what TaviJsonObjectReader::toInt64 reads as a number in 0..4294967295; negatives
// and larger values yield nothing.
static std::optional<quint32> unsignedValue(const QJsonValue &value)
{
    const std::optional<qint64> number = TaviJsonObjectReader::toInt64(value);
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(*number);
}

std::optional<TaviHotkeyDescriptor> TaviHotkeyDescriptor::fromJson(const QJsonObject &object)
{
    const auto keyCode = unsignedValue(object.value(QStringLiteral("keyCode")));
    const auto modifiers = unsignedValue(object.value(QStringLiteral("carbonModifiers")));
    // Either key missing or out of range rejects the whole object instead of defaulting it to
    // zero.
    if (!keyCode || !modifiers)
        return std::nullopt;
    return TaviHotkeyDescriptor{*keyCode, *modifiers};
}

size_t qHash(const TaviHotkeyDescriptor &descriptor, size_t seed) noexcept
{
    return qHashMulti(seed, descriptor.keyCode, descriptor.carbonModifiers);
}
