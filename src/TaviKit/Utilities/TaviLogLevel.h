#pragma once

#include <QList>
#include <QString>

#include <optional>

// Severity of a log entry. The order of the cases is the order of comparison.
class TaviLogLevel
{
public:
    enum Value : quint8 { debug, info, warn, error };

    constexpr TaviLogLevel(Value value = info) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // "debug", "info", "warn", "error"
    QString toRaw() const;
    // Exactly the four text values; anything else gives nothing.
    static std::optional<TaviLogLevel> fromRaw(const QString &raw);
    // The text value upper-cased: "DEBUG" ...
    QString label() const { return toRaw().toUpper(); }
    static QList<TaviLogLevel> allCases() { return {debug, info, warn, error}; }

private:
    Value m_value;
};
