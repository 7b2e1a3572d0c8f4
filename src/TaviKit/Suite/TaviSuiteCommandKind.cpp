/*
 * Builds the kinds table from TAVI_SUITE_COMMAND_KINDS, so row i describes enum value i, and
 * answers each per-kind question by indexing that table.
 */
#include "TaviKit/Suite/TaviSuiteCommandKind.h"

#include <QHash>

#include <array>

namespace {

using Style = TaviSuiteCommandExecutionStyle;
constexpr Style H = Style::headlessFeature;
constexpr Style O = Style::overlayOrMiniUI;
constexpr Style U = Style::openUI;

struct KindRow
{
    const char *name;
    Style style;
    TaviSuiteApp::Value app;
};

// Each list entry becomes a row holding its name as a string, its style letter and its group's
// registry row.
#define TAVI_SUITE_COMMAND_KIND_ROW(name, style, app) KindRow{#name, style, TaviSuiteApp::app},
constexpr std::array kKinds{TAVI_SUITE_COMMAND_KINDS(TAVI_SUITE_COMMAND_KIND_ROW)};
#undef TAVI_SUITE_COMMAND_KIND_ROW

constexpr int countStyle(Style style)
{
    int n = 0;
    for (const KindRow &row : kKinds)
        n += row.style == style ? 1 : 0;
    return n;
}

// The build fails if a kind is added, removed or restyled, or if an entry moves ahead of the two
// tor kinds, whose numbers are pinned.
static_assert(kKinds.size() == 139);
static_assert(countStyle(H) == 75 && countStyle(O) == 14 && countStyle(U) == 50);
static_assert(TaviSuiteCommandKind::torNewIdentity == 21 && TaviSuiteCommandKind::torToggleConnection == 22);

const KindRow &row(TaviSuiteCommandKind kind)
{
    return kKinds[static_cast<std::size_t>(kind.value())];
}

} // namespace

const int TaviSuiteCommandKind::count = int(kKinds.size());

QString TaviSuiteCommandKind::rawValue() const
{
    return QString::fromLatin1(row(*this).name);
}

std::optional<TaviSuiteCommandKind> TaviSuiteCommandKind::fromRaw(const QString &raw)
{
    // A linear scan over the 139 names, case-sensitive. An unknown name gives nothing.
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (raw == QLatin1String(kKinds[i].name))
            return TaviSuiteCommandKind(static_cast<Value>(i));
    return std::nullopt;
}

QList<TaviSuiteCommandKind> TaviSuiteCommandKind::allCases()
{
    QList<TaviSuiteCommandKind> all;
    all.reserve(count);
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        all.append(TaviSuiteCommandKind(static_cast<Value>(i)));
    return all;
}

TaviSuiteCommandExecutionStyle TaviSuiteCommandKind::executionStyle() const
{
    return row(*this).style;
}

TaviSuiteApp TaviSuiteCommandKind::groupApp() const
{
    return TaviSuiteApp(row(*this).app);
}

// Hashes the raw name, so equal kinds hash equally for the same seed.
size_t qHash(TaviSuiteCommandKind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}
