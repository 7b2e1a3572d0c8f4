#pragma once

#include "QuillonApp/Presenters/StudioHopCountry.h"
#include "QuillonCore/Models/TorCircuit.h"

#include <QList>
#include <QString>

#include <optional>

// Which circuits the map counts and which one it draws.
namespace StudioCircuitSelection {

// The circuits, in reported order, whose status is "BUILT" in any case and whose path is not
// empty.
QList<TorCircuit> builtCircuits(const QList<TorCircuit> &circuits);

// What the drawn circuit is chosen by besides the circuits: the one the user selected, the exit
// country chosen in the settings ("AUTO": none) and the relays' countries as known so far.
struct Choice
{
    std::optional<QString> selectedCircuitID;
    QString exitCountryCode;
    StudioHopCountry::Map hopCountries;
};

// The circuit the map draws; the first rule that finds one wins:
// 1. the selected circuit;
// 2. a built circuit of at least three hops of the kinds tor gives new streams to: purpose
//    "GENERAL" or "CONFLUX_LINKED" (exactly; tor builds its exit circuits as conflux-linked
//    pairs where exits support it). One whose exit relay stands in the chosen country comes
//    before every other (a relay whose country is not known yet counts as outside); then the
//    newest by TIME_CREATED (one without a readable time counts as older than any with one);
//    between equals, the first in reported order;
// 3. the first built circuit with a hop; 4. the first circuit with a hop whatever its status;
// else none.
std::optional<TorCircuit> featuredCircuit(const QList<TorCircuit> &circuits, const Choice &choice);

// TIME_CREATED ("2025-03-01T12:00:00.123456", UTC) as microseconds since the epoch; none when
// absent or not in that form.
std::optional<qint64> creationMicroseconds(const std::optional<QString> &timeCreated);

} // namespace StudioCircuitSelection
