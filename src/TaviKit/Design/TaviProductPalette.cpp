/*
 * Backs the palette value type with one constant table row per enum case, indexed by the enum
 * value, so the row order must match the order of Value. Each accessor looks up its row and
 * converts the packed 0xRRGGBB integers, either to QColor through TaviColor for painting or to
 * three-decimal fractions for rgbStops. Names round-trip through rawValue and fromRaw, and the
 * JSON encoding reuses both.
 */
#include "TaviKit/Design/TaviProductPalette.h"

#include "TaviKit/Design/TaviColor.h"

#include <QJsonValue>

#include <cmath>

namespace {

struct PaletteRow {
    const char *name;
    quint32 topLeft;
    quint32 middle;
    quint32 bottomRight;
    quint32 accent;
};

// Row i serves enum case i. Each row holds the name, then the packed top-left, middle and
// bottom-right ground stops, then the accent.
constexpr PaletteRow kRows[TaviProductPalette::count] = {
    {"deepViolet", 0x462A7D, 0x311F59, 0x1D133B, 0xA98BFF},
    {"deepCrimson", 0x7A2248, 0x4A1634, 0x240D1D, 0xFF6B9D},
    {"deepAmber", 0x783C1E, 0x4A2515, 0x24130C, 0xFFA95C},
    {"deepEmerald", 0x156256, 0x103F3D, 0x0B2124, 0x47E6C1},
    {"deepCobalt", 0x1D4E89, 0x16335E, 0x0D1C38, 0x5CC4FF},
    {"deepIndigo", 0x24347A, 0x182356, 0x0D1433, 0x7CA4FF},
    {"deepAbyss", 0x1F4A5C, 0x153445, 0x0C1F2B, 0x66D9EF},
    {"deepCoral", 0x6E1F63, 0x471645, 0x240B26, 0xF472D0},
    {"deepCyan", 0x0D5668, 0x0B3A4A, 0x07202B, 0x38E8FF},
};

double roundedFraction(quint32 component)
{
    // Divides by 255 and rounds to three decimals: 0x1D (29) gives 0.11372… and becomes 0.114.
    return std::round(component / 255.0 * 1000.0) / 1000.0;
}

TaviProductPalette::Rgb rgbOf(quint32 hex)
{
    // Shifts out the red, green and blue bytes in that order, so 0x1D4E89 yields 0x1D, 0x4E and
    // 0x89.
    return {roundedFraction((hex >> 16) & 0xFF), roundedFraction((hex >> 8) & 0xFF),
            roundedFraction(hex & 0xFF)};
}

} // namespace

QString TaviProductPalette::rawValue() const
{
    // Latin-1 decoding is enough for the plain ASCII names in the table.
    return QString::fromLatin1(kRows[m_value].name);
}

TaviProductPalette::GroundStops TaviProductPalette::groundStops() const
{
    const PaletteRow &row = kRows[m_value];
    return {TaviColor::fromHex(row.topLeft), TaviColor::fromHex(row.middle),
            TaviColor::fromHex(row.bottomRight)};
}

QColor TaviProductPalette::accentColor() const
{
    return TaviColor::fromHex(kRows[m_value].accent);
}

std::array<TaviProductPalette::Rgb, 3> TaviProductPalette::rgbStops() const
{
    const PaletteRow &row = kRows[m_value];
    return {rgbOf(row.topLeft), rgbOf(row.middle), rgbOf(row.bottomRight)};
}

std::optional<TaviProductPalette> TaviProductPalette::fromRaw(const QString &name)
{
    for (int i = 0; i < count; ++i) {
        // Linear search over the rows with an exact, case-sensitive comparison. The loop index of
        // the first match becomes the enum value.
        if (name == QLatin1String(kRows[i].name))
            return TaviProductPalette(Value(i));
    }
    return std::nullopt;
}

QList<TaviProductPalette> TaviProductPalette::allCases()
{
    QList<TaviProductPalette> cases;
    cases.reserve(count);
    for (int i = 0; i < count; ++i)
        cases.append(TaviProductPalette(Value(i)));
    return cases;
}

QJsonValue TaviProductPalette::toJson() const
{
    return QJsonValue(rawValue());
}

std::optional<TaviProductPalette> TaviProductPalette::fromJson(const QJsonValue &value)
{
    // A non-string JSON value, such as a number or null, gives nullopt instead of being converted.
    if (!value.isString())
        return std::nullopt;
    return fromRaw(value.toString());
}
