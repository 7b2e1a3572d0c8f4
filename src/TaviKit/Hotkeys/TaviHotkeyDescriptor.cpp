#include "TaviKit/Hotkeys/TaviHotkeyDescriptor.h"

#include <QHashFunctions>

#include <cmath>

QJsonObject TaviHotkeyDescriptor::toJson() const
{
    return QJsonObject{{QStringLiteral("carbonModifiers"), qint64(carbonModifiers)},
                       {QStringLiteral("keyCode"), qint64(keyCode)}};
}

static std::optional<quint32> unsignedValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < 0 || number > 4294967295.0 || std::floor(number) != number)
        return std::nullopt;
    return quint32(number);
}

std::optional<TaviHotkeyDescriptor> TaviHotkeyDescriptor::fromJson(const QJsonObject &object)
{
    const auto keyCode = unsignedValue(object.value(QStringLiteral("keyCode")));
    const auto modifiers = unsignedValue(object.value(QStringLiteral("carbonModifiers")));
    if (!keyCode || !modifiers)
        return std::nullopt;
    return TaviHotkeyDescriptor{*keyCode, *modifiers};
}

size_t qHash(const TaviHotkeyDescriptor &descriptor, size_t seed) noexcept
{
    return qHashMulti(seed, descriptor.keyCode, descriptor.carbonModifiers);
}
