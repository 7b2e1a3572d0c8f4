#include "QuillonApp/Presenters/StudioCircuitSelection.h"

#include <functional>

namespace StudioCircuitSelection {

namespace {

std::optional<TorCircuit> firstWhere(const QList<TorCircuit> &circuits,
                                     const std::function<bool(const TorCircuit &)> &test)
{
    for (const TorCircuit &circuit : circuits) {
        if (test(circuit))
            return circuit;
    }
    return std::nullopt;
}

} // namespace

QList<TorCircuit> builtCircuits(const QList<TorCircuit> &circuits)
{
    QList<TorCircuit> built;
    for (const TorCircuit &circuit : circuits) {
        if (circuit.isBuilt() && !circuit.hops.isEmpty())
            built.append(circuit);
    }
    return built;
}

std::optional<TorCircuit> featuredCircuit(const QList<TorCircuit> &circuits,
                                          const std::optional<QString> &selectedCircuitID)
{
    if (selectedCircuitID) {
        if (auto chosen = firstWhere(circuits, [&](const TorCircuit &c) { return c.id == *selectedCircuitID; }))
            return chosen;
    }
    if (auto general = firstWhere(circuits, [](const TorCircuit &c) {
            return c.isBuilt() && c.hops.size() >= 3 && c.purpose == QLatin1String("GENERAL");
        }))
        return general;
    if (auto built = firstWhere(circuits, [](const TorCircuit &c) { return c.isBuilt() && !c.hops.isEmpty(); }))
        return built;
    return firstWhere(circuits, [](const TorCircuit &c) { return !c.hops.isEmpty(); });
}

} // namespace StudioCircuitSelection
