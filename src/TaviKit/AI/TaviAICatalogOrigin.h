#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Where the current AI catalogue came from. JSON: its raw value as a string.
class TaviAICatalogOrigin
{
public:
    enum Value : quint8 {
        remote,     // "remote": accepted from the network
        localCache, // "localCache": read from the cache while its sync metadata was missing or bad
        bundled,    // "bundled": the copy among the kit's resources, or the empty fallback
    };

    constexpr TaviAICatalogOrigin(Value value = bundled) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString toRaw() const { return rawValue(); }
    // Exactly one of the three raw values, case-sensitive.
    static std::optional<TaviAICatalogOrigin> fromRaw(const QString &raw);
    static QList<TaviAICatalogOrigin> allCases();

private:
    Value m_value;
};

size_t qHash(TaviAICatalogOrigin origin, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TaviAICatalogOrigin)
