/*
 * Turns the circuit list, settings, ports and connection state into the circuit map card. build
 * asks StudioCircuitSelection for the built circuits and for the one circuit to draw. It then
 * fills the header, the local node from the shown SOCKS port, one relay slot per role through
 * relayCard, the three arrows, and up to eight chips for picking the drawn circuit. relayCard also
 * looks up each hop's country and, for the exit slot, the chosen or pending exit flag.
 * purposeLabel names a chip whose circuit has no exit hop yet.
 */
#include "QuillonApp/Presenters/CircuitTopologyCard.h"

#include "QuillonApp/Presenters/StudioCircuitSelection.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviText.h"

#include <QHash>

namespace {

// lit is true exactly when the drawn circuit has a hop for this role. An unlit slot gets the
// waiting text and a dash, and leaves showsHopCountry false and the country fields empty.
CircuitTopologyCard::RelayCard relayCard(TorRelayRole role, const std::optional<TorRelayHop> &hop,
                                         const CircuitTopologyCard::Inputs &in)
{
    CircuitTopologyCard::RelayCard card;
    card.role = role;
    card.roleLabel = role.label(in.language);
    card.lit = hop.has_value();
    if (hop) {
        card.name = hop->nickname;
        // The U+2026 ellipsis marks the shown fingerprint as shortened.
        card.fingerprintLine = QLatin1Char('$') + hop->shortFingerprint() + QChar(0x2026);
        // The country is looked up by the hop's full fingerprint, not the shortened one shown.
        const StudioHopCountry country = StudioHopCountry::lookup(in.hopCountries, hop->fingerprint);
        card.showsHopCountry = true;
        card.hopCountryCode = country.code;
        card.hopCountryFlag = country.flag;
    } else {
        card.name = taviText(QStringLiteral("Awaiting circuit"), QStringLiteral("Devre bekleniyor"), in.language);
        card.fingerprintLine = QString(QChar(0x2014));
    }
    // Only the exit slot gets a chosen-exit flag, whether or not it is lit. A pending switch takes
    // precedence over the saved code, and only then is the pending text set; otherwise it stays
    // empty.
    if (role == TorRelayRole::exit) {
        if (in.exitSwitch) {
            card.chosenExitFlag = TorExitCountry::find(in.exitSwitch->pendingCode).flag;
            card.chosenExitPendingText = in.exitSwitch->pendingText(in.language);
        } else {
            card.chosenExitFlag = TorExitCountry::find(in.settings.exitCountryCode).flag;
        }
    }
    return card;
}

} // namespace

CircuitTopologyCard CircuitTopologyCard::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    const QList<TorCircuit> built = StudioCircuitSelection::builtCircuits(in.circuits);
    // The drawn circuit is picked from all circuits using the selected ID, the saved exit country
    // and the hop countries. When none is picked, all three slots stay unlit and drawnCircuitID
    // stays empty.
    const std::optional<TorCircuit> drawn = StudioCircuitSelection::featuredCircuit(
        in.circuits, {in.selectedCircuitID, in.settings.exitCountryCode, in.hopCountries});
    // The rotate button and the first arrow follow the connection state, not whether a circuit is
    // drawn.
    const bool connected = in.state.isConnected();

    CircuitTopologyCard card;
    card.title = taviText(QStringLiteral("Live 3-Hop Onion Circuit Map"),
                          QStringLiteral("Canlı 3 Düğümlü Onion Devre Haritası"), lang);
    card.symbol = QStringLiteral("point.3.connected.trianglepath.dotted");
    // Only built circuits are counted; with none, the header hides the count and countText stays
    // empty.
    card.showsCount = !built.isEmpty();
    if (card.showsCount) {
        const QString count = QString::number(built.size());
        card.countText = taviText(count + QStringLiteral(" built circuits"), count + QStringLiteral(" aktif devre"), lang);
    }
    card.rotateTitle = taviText(QStringLiteral("Rotate Circuit (NEWNYM)"), QStringLiteral("Devreyi Yenile (NEWNYM)"), lang);
    card.rotateSymbol = QStringLiteral("arrow.triangle.2.circlepath");
    card.rotateEnabled = connected;

    // Not the Mac of the original design: the local node is the computer Quillon runs on.
    const StudioPorts ports = StudioPorts::shown(in.state, in.settings, in.appliedPorts);
    // The address uses the SOCKS port that StudioPorts::shown picks from the state, the settings
    // and the applied ports, the same source the hero card uses.
    card.localNode.title = taviText(QStringLiteral("This Computer"), QStringLiteral("Bu Bilgisayar"), lang);
    card.localNode.address = QStringLiteral("127.0.0.1:") + QString::number(ports.socksPort);
    card.localNode.cipherLine = taviText(QStringLiteral("3x AES-CTR Onion"), QStringLiteral("3 Katman Şifreli"), lang);

    // All three hops come from the one drawn circuit, so they never mix hops from different
    // circuits.
    const std::optional<TorRelayHop> guardHop = drawn ? drawn->guardHop() : std::nullopt;
    const std::optional<TorRelayHop> middleHop = drawn ? drawn->middleHop() : std::nullopt;
    const std::optional<TorRelayHop> exitHop = drawn ? drawn->exitHop() : std::nullopt;
    card.guardCard = relayCard(TorRelayRole::guard, guardHop, in);
    card.middleCard = relayCard(TorRelayRole::middle, middleHop, in);
    card.exitCard = relayCard(TorRelayRole::exit, exitHop, in);
    // The first arrow lights while connected, the second when a middle hop exists, the third when
    // an exit hop exists; each is checked on its own.
    card.arrowActive[0] = connected;
    card.arrowActive[1] = middleHop.has_value();
    card.arrowActive[2] = exitHop.has_value();

    if (drawn)
        card.drawnCircuitID = drawn->id;
    // With fewer than two built circuits the chip row, its caption and the chips list all stay
    // empty.
    card.showsChips = built.size() >= 2;
    if (card.showsChips) {
        card.chipsCaption = taviText(QStringLiteral("Active Circuits — click to inspect"),
                                     QStringLiteral("Aktif Devreler — incelemek için seçin"), lang);
        // mid keeps at most the first eight in the order builtCircuits returns them. A chip is
        // selected only when its ID equals the drawn circuit's, so if the drawn circuit is not
        // among these eight, no chip is selected.
        for (const TorCircuit &circuit : built.mid(0, maximumChips)) {
            const std::optional<TorRelayHop> exit = circuit.exitHop();
            // The label falls back to the circuit's purpose when it has no exit hop yet.
            card.chips.append(Chip{circuit.id, QLatin1Char('#') + circuit.id,
                                   exit ? exit->nickname : purposeLabel(circuit.purpose, lang),
                                   drawn && drawn->id == circuit.id});
        }
    }
    return card;
}

QString CircuitTopologyCard::purposeLabel(const QString &purpose, TaviLanguage language)
{
    // The purposes of tor's control protocol (CIRC events), upper case as tor writes them.
    static const QHash<QString, QString> turkish{
        {QStringLiteral("GENERAL"), QStringLiteral("GENEL")},
        {QStringLiteral("HS_CLIENT_INTRO"), QStringLiteral("ONION İSTEMCİ TANITIM")},
        {QStringLiteral("HS_CLIENT_REND"), QStringLiteral("ONION İSTEMCİ BULUŞMA")},
        {QStringLiteral("HS_CLIENT_HSDIR"), QStringLiteral("ONION İSTEMCİ DİZİN")},
        {QStringLiteral("HS_SERVICE_INTRO"), QStringLiteral("ONION SERVİS TANITIM")},
        {QStringLiteral("HS_SERVICE_REND"), QStringLiteral("ONION SERVİS BULUŞMA")},
        {QStringLiteral("HS_SERVICE_HSDIR"), QStringLiteral("ONION SERVİS DİZİN")},
        {QStringLiteral("HS_VANGUARDS"), QStringLiteral("ONION ÖNCÜ")},
        {QStringLiteral("TESTING"), QStringLiteral("TEST")},
        {QStringLiteral("CONTROLLER"), QStringLiteral("DENETLEYİCİ")},
        {QStringLiteral("MEASURE_TIMEOUT"), QStringLiteral("ZAMAN AŞIMI ÖLÇÜMÜ")},
        {QStringLiteral("PATH_BIAS_TESTING"), QStringLiteral("YOL SAPMASI TESTİ")},
        {QStringLiteral("CIRCUIT_PADDING"), QStringLiteral("DEVRE DOLGUSU")},
        {QStringLiteral("CONFLUX_LINKED"), QStringLiteral("CONFLUX BAĞLI")},
        {QStringLiteral("CONFLUX_UNLINKED"), QStringLiteral("CONFLUX BAĞLANMAMIŞ")},
    };
    // The lookup is exact and case-sensitive: "general" is not found and comes back unchanged in
    // either language.
    const auto found = turkish.constFind(purpose);
    if (found == turkish.constEnd())
        return purpose;
    // The English result is tor's own key. For example, "HS_CLIENT_REND" in Turkish gives "ONION
    // İSTEMCİ BULUŞMA".
    return taviText(purpose, *found, language);
}
