/*
 * Picks which circuits the map counts and which single circuit it draws. featuredCircuit applies
 * its rules in turn, using firstWhere for plain scans and, for the preferred rule,
 * carriesNewStreams with a Rank built from the exit's country and creationMicroseconds. Each call
 * works only on the list and Choice it is given.
 */
#include "QuillonApp/Presenters/StudioCircuitSelection.h"

#include "QuillonCore/Models/TorExitCountry.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace StudioCircuitSelection {

namespace {

// Returns a copy of the first circuit that passes the test, in list order, or none for an empty
// list or no match.
std::optional<TorCircuit> firstWhere(const QList<TorCircuit> &circuits,
                                     const std::function<bool(const TorCircuit &)> &test)
{
    for (const TorCircuit &circuit : circuits) {
        if (test(circuit))
            return circuit;
    }
    return std::nullopt;
}

// A circuit tor may attach a new stream to: built, a whole path, an exit purpose.
bool carriesNewStreams(const TorCircuit &circuit)
{
    return circuit.isBuilt() && circuit.hops.size() >= 3
        && (circuit.purpose == QLatin1String("GENERAL") || circuit.purpose == QLatin1String("CONFLUX_LINKED"));
}

// How strongly rule 2 prefers a circuit: inside the chosen country first, then the newest.
struct Rank
{
    bool insideChosenCountry = false;
    std::optional<qint64> created;

    // Compares in order: inside the chosen country beats outside, then a readable creation time
    // beats none, then the larger time wins. Equal ranks return false, so the earlier circuit is
    // kept.
    bool outranks(const Rank &other) const
    {
        if (insideChosenCountry != other.insideChosenCountry)
            return insideChosenCountry;
        if (created.has_value() != other.created.has_value())
            return created.has_value();
        return created && *created > *other.created;
    }
};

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

std::optional<qint64> creationMicroseconds(const std::optional<QString> &timeCreated)
{
    if (!timeCreated)
        return std::nullopt;
    constexpr qsizetype kSecondsLength = 19; // "2025-03-01T12:00:00"
    const QDateTime seconds =
        QDateTime::fromString(timeCreated->left(kSecondsLength), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!seconds.isValid())
        return std::nullopt;
    // fromString reads the text as local time; rebuilding it from its date and time in the UTC
    // zone treats the stamp as UTC. Milliseconds times 1000 give microseconds.
    qint64 micro = QDateTime(seconds.date(), seconds.time(), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
    const QString fraction = timeCreated->mid(kSecondsLength);
    if (fraction.isEmpty())
        return micro;
    const QString digits = fraction.mid(1);
    if (!fraction.startsWith(QLatin1Char('.')) || digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    for (const QChar digit : digits) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return std::nullopt;
    }
    // The digits are padded or cut to six, truncating rather than rounding: ".5" adds 500000 and
    // ".1234567" adds 123456.
    micro += digits.leftJustified(6, QLatin1Char('0')).left(6).toLongLong();
    return micro;
}

std::optional<TorCircuit> featuredCircuit(const QList<TorCircuit> &circuits, const Choice &choice)
{
    // A selected ID that is not in the list falls through to the later rules instead of giving
    // none.
    if (choice.selectedCircuitID) {
        if (auto chosen = firstWhere(circuits, [&](const TorCircuit &c) { return c.id == *choice.selectedCircuitID; }))
            return chosen;
    }

    // An empty code, or one equal to TorExitCountry::autoCode after trimming and upper-casing,
    // sets no preference, so every insideChosenCountry stays false and only age decides.
    const QString country = choice.exitCountryCode.trimmed().toUpper();
    const bool countryChosen = !country.isEmpty() && country != TorExitCountry::autoCode;
    const TorCircuit *best = nullptr;
    Rank bestRank;
    for (const TorCircuit &circuit : circuits) {
        if (!carriesNewStreams(circuit))
            continue;
        Rank rank;
        if (countryChosen) {
            const std::optional<TorRelayHop> exit = circuit.exitHop();
            rank.insideChosenCountry =
                exit && StudioHopCountry::lookup(choice.hopCountries, exit->fingerprint).code == country;
        }
        rank.created = creationMicroseconds(circuit.timeCreated);
        // best points into circuits, which outlives the loop; the copy is made only on return.
        if (!best || rank.outranks(bestRank)) {
            best = &circuit;
            bestRank = rank;
        }
    }
    if (best)
        return *best;

    if (auto built = firstWhere(circuits, [](const TorCircuit &c) { return c.isBuilt() && !c.hops.isEmpty(); }))
        return built;
    return firstWhere(circuits, [](const TorCircuit &c) { return !c.hops.isEmpty(); });
}

} // namespace StudioCircuitSelection
