#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Which bridges the torrc configures. Coded in JSON as its raw value.
class TorBridgeMode
{
public:
    enum Value : quint8 {
        disabled,  // "disabled": no bridges, direct connection to guards
        obfs4,     // "obfs4": obfs4 bridges through the obfs4 transport executable
        snowflake, // "snowflake": snowflake through the snowflake transport executable
        custom,    // "custom": pasted bridge lines, with whichever transports are present
    };

    constexpr TorBridgeMode(Value value = disabled) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString toRaw() const { return rawValue(); }
    QString id() const { return rawValue(); }
    // Exactly the four raw values, case-sensitive.
    static std::optional<TorBridgeMode> fromRaw(const QString &raw);
    static QList<TorBridgeMode> allCases();

    QString title(TaviLanguage language) const;
    QString subtitle(TaviLanguage language) const;

private:
    Value m_value;
};

size_t qHash(TorBridgeMode mode, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorBridgeMode)
