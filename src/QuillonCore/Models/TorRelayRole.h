#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// A hop's position in a circuit's path. Coded in JSON as its raw value.
class TorRelayRole
{
public:
    enum Value : quint8 { guard, middle, exit };

    constexpr TorRelayRole(Value value = guard) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const; // "guard", "middle", "exit"
    QString toRaw() const { return rawValue(); }
    // Exact, case-sensitive match of the raw value.
    static std::optional<TorRelayRole> fromRaw(const QString &raw);
    static QList<TorRelayRole> allCases();

    QString label(TaviLanguage language) const;

private:
    Value m_value;
};

size_t qHash(TorRelayRole role, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorRelayRole)
