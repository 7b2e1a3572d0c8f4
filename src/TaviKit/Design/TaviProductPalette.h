#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QJsonValue;

// One of the nine product palettes: a three-stop dark ground and a bright accent.
// A value type: `TaviProductPalette::deepCobalt`, `palette.accentColor()`.
class TaviProductPalette
{
public:
    enum Value : quint8 {
        deepViolet, deepCrimson, deepAmber, deepEmerald, deepCobalt,
        deepIndigo, deepAbyss, deepCoral, deepCyan
    };
    static constexpr int count = 9;

    struct GroundStops {
        QColor topLeft;
        QColor middle;
        QColor bottomRight;
    };
    struct Rgb {
        double r = 0;
        double g = 0;
        double b = 0;
        friend bool operator==(const Rgb &, const Rgb &) = default;
    };

    constexpr TaviProductPalette(Value value = deepCobalt) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const; // the case name, "deepCobalt"
    GroundStops groundStops() const;
    QColor accentColor() const;
    // The ground stops as fractions rounded to three decimals, topLeft first.
    std::array<Rgb, 3> rgbStops() const;

    // Exactly the nine case names, case-sensitive.
    static std::optional<TaviProductPalette> fromRaw(const QString &name);
    static QList<TaviProductPalette> allCases();

    // Serialised as its raw-value string; anything else does not decode.
    QJsonValue toJson() const;
    static std::optional<TaviProductPalette> fromJson(const QJsonValue &value);

private:
    Value m_value;
};

inline size_t qHash(TaviProductPalette palette, size_t seed = 0)
{
    return qHash(palette.rawValue(), seed);
}
