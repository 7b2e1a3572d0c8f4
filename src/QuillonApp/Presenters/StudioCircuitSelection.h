#pragma once

#include "QuillonCore/Models/TorCircuit.h"

#include <QList>
#include <QString>

#include <optional>

// Which circuits the map counts and which one it draws.
namespace StudioCircuitSelection {

// The circuits, in reported order, whose status is "BUILT" in any case and whose path is not
// empty.
QList<TorCircuit> builtCircuits(const QList<TorCircuit> &circuits);

// The circuit the map draws; the first rule that finds one wins: the selected id; the first
// built GENERAL circuit (purpose exactly "GENERAL") of at least three hops; the first built
// circuit with a hop; the first circuit with a hop whatever its status; else none.
std::optional<TorCircuit> featuredCircuit(const QList<TorCircuit> &circuits,
                                          const std::optional<QString> &selectedCircuitID);

} // namespace StudioCircuitSelection
