#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

// What the AI catalogue records share: their equality and hashing, the text comparisons of
// the catalogue queries, and the pieces of their JSON form.
//
// Texts are equal when their canonical forms are (a precomposed and a decomposed letter are
// the same text); letter case matters. Numbers compare by value: -0 equals 0, NaN equals
// nothing. An optional value is equal when both are absent or both present and equal; lists
// when they have the same length and equal entries in order.
//
// A record hashes its fields in declaration order: a text its canonical form, a number its
// 64-bit pattern (-0 as 0), an optional value whether it is present and then the value, a list
// its length and then its entries, an enumeration its raw text.
namespace TaviAIRecordValues {

// MARK: - Texts

// The canonical composed form (NFC).
QString canonical(const QString &text);
// Lower-cased without regard to any locale, then canonical.
QString lowerCanonical(const QString &text);
// Equal when letter case is folded (canonical forms compared).
bool sameIgnoringCase(const QString &a, const QString &b);

// MARK: - Equality

bool same(const QString &a, const QString &b);
bool same(const QStringList &a, const QStringList &b);
inline bool same(double a, double b) { return a == b; }
inline bool same(qint64 a, qint64 b) { return a == b; }
inline bool same(bool a, bool b) { return a == b; }

// Records and enumerations, through their own ==.
template <typename T>
    requires std::equality_comparable<T>
bool same(const T &a, const T &b)
{
    return a == b;
}

template <typename T>
bool same(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || same(*a, *b);
}

template <typename T>
bool same(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i)))
            return false;
    return true;
}

// Field by field: `a.fields()` and `b.fields()` are the records' std::tie of every field.
template <typename... Fields>
bool sameFields(const std::tuple<Fields...> &a, const std::tuple<Fields...> &b)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (same(std::get<I>(a), std::get<I>(b)) && ...);
    }(std::index_sequence_for<Fields...>{});
}

// MARK: - Hashing

inline size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

size_t hashValue(const QString &text);
size_t hashValue(const QStringList &texts);
size_t hashValue(double number);
inline size_t hashValue(qint64 number) { return qHash(number); }
inline size_t hashValue(bool flag) { return qHash(quint8(flag)); }

// Records and enumerations, through their own qHash.
template <typename T>
    requires requires(const T &value) { qHash(value, size_t(0)); }
size_t hashValue(const T &value)
{
    return qHash(value, size_t(0));
}

template <typename T>
size_t hashValue(const std::optional<T> &value)
{
    const size_t presence = hashValue(value.has_value());
    return value ? combine(presence, hashValue(*value)) : presence;
}

template <typename... Fields>
size_t hashFields(const std::tuple<Fields...> &fields, size_t seed)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        size_t h = seed;
        ((h = combine(h, hashValue(std::get<I>(fields)))), ...);
        return h;
    }(std::index_sequence_for<Fields...>{});
}

// MARK: - JSON form

inline QJsonArray toJson(const QStringList &texts) { return QJsonArray::fromStringList(texts); }

// Writes `value` under `key` only when it is present.
template <typename T>
void insertPresent(QJsonObject &object, const char *key, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (requires { value->toJsonObject(); })
        object.insert(QLatin1String(key), value->toJsonObject());
    else if constexpr (std::same_as<T, QStringList>)
        object.insert(QLatin1String(key), toJson(*value));
    else
        object.insert(QLatin1String(key), QJsonValue(*value));
}

// The object as JSON text, or nothing when it holds a number JSON cannot carry (NaN, an
// infinity). `pretty`: one member per line, indented; keys are written sorted either way.
std::optional<QByteArray> serialize(const QJsonObject &object, bool pretty = false);

} // namespace TaviAIRecordValues
