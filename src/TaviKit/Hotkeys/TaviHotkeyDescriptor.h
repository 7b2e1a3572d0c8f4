#pragma once

#include <QJsonObject>
#include <QtGlobal>

#include <optional>

// A global shortcut: a key and its modifiers in the classic Mac virtual key
// codes and modifier mask, which is how shortcuts are stored and exchanged
// ("keyCode" 31 is the O key; Control + Option is 0x1800).
struct TaviHotkeyDescriptor
{
    // Modifier bits of `carbonModifiers`.
    static constexpr quint32 commandFlag = 0x100; // Super on Linux
    static constexpr quint32 shiftFlag = 0x200;
    static constexpr quint32 optionFlag = 0x800;  // Alt on Linux
    static constexpr quint32 controlFlag = 0x1000;
    static constexpr quint32 cmdShiftFlag = 0x300;
    static constexpr quint32 cmdOptionFlag = 0x900;

    quint32 keyCode = 0;
    quint32 carbonModifiers = 0;

    QJsonObject toJson() const;
    // Both keys are required and must be non-negative whole numbers.
    static std::optional<TaviHotkeyDescriptor> fromJson(const QJsonObject &object);

    bool operator==(const TaviHotkeyDescriptor &other) const = default;
};

size_t qHash(const TaviHotkeyDescriptor &descriptor, size_t seed = 0) noexcept;
