#pragma once

#include "QuillonApp/Presenters/StudioExitSwitch.h"
#include "QuillonApp/Presenters/StudioHopCountry.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorRelayRole.h"
#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The first node of the circuit map: this computer and the SOCKS address.
struct CircuitLocalNode
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString address MEMBER address)
    Q_PROPERTY(QString cipherLine MEMBER cipherLine)

public:
    QString title;      // "This Computer"
    QString address;    // "127.0.0.1:9150"
    QString cipherLine; // "3x AES-CTR Onion"

    bool operator==(const CircuitLocalNode &) const = default;
};

// One relay slot of the circuit map. The badge colour belongs to the slot (guard, middle, exit),
// drawn muted while the slot is not lit.
struct CircuitRelayCard
{
    Q_GADGET
    Q_PROPERTY(QString roleLabel MEMBER roleLabel)
    Q_PROPERTY(bool lit MEMBER lit)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString fingerprintLine MEMBER fingerprintLine)
    Q_PROPERTY(bool showsHopCountry MEMBER showsHopCountry)
    Q_PROPERTY(QString hopCountryCode MEMBER hopCountryCode)
    Q_PROPERTY(QString hopCountryFlag MEMBER hopCountryFlag)
    Q_PROPERTY(QString chosenExitFlag MEMBER chosenExitFlag)
    Q_PROPERTY(QString chosenExitPendingText MEMBER chosenExitPendingText)

public:
    TorRelayRole role;  // the slot's role, not the hop's own
    QString roleLabel;  // "Guard", "Middle", "Exit" in the language
    bool lit = false;   // the slot holds a hop
    QString name;       // nickname, or "Awaiting circuit"
    QString fingerprintLine; // "$" + short fingerprint + "…", or "—"
    // The hop's own country (lit only; "??" when not known).
    bool showsHopCountry = false;
    QString hopCountryCode;
    QString hopCountryFlag;
    // The exit slot only: the flag of the exit country chosen in the settings, lit or not. While
    // tor has not confirmed that choice, the flag of the country being switched to, and the
    // switch's text (empty otherwise): the slot shows it as pending.
    QString chosenExitFlag;
    QString chosenExitPendingText;

    bool operator==(const CircuitRelayCard &) const = default;
};

// A chip that chooses the circuit the map draws.
struct CircuitChip
{
    Q_GADGET
    Q_PROPERTY(QString circuitID MEMBER circuitID)
    Q_PROPERTY(QString idText MEMBER idText)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString circuitID; // what a click stores as the selected circuit
    QString idText;    // "#" + id
    QString label;     // the exit relay's nickname, else the circuit's purpose (in the language)
    bool selected = false;

    bool operator==(const CircuitChip &) const = default;
};

// What the live circuit map card shows: the header with the built-circuit count and the rotate
// button, the node row (this computer, then the guard, middle and exit relays of the drawn
// circuit, joined by three arrows) and the chips that choose the drawn circuit.
struct CircuitTopologyCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool showsCount MEMBER showsCount)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString rotateTitle MEMBER rotateTitle)
    Q_PROPERTY(QString rotateSymbol MEMBER rotateSymbol)
    Q_PROPERTY(bool rotateEnabled MEMBER rotateEnabled)
    Q_PROPERTY(CircuitLocalNode localNode MEMBER localNode)
    Q_PROPERTY(QList<bool> arrows READ arrows)
    Q_PROPERTY(QList<CircuitRelayCard> relays READ relays)
    Q_PROPERTY(bool showsChips MEMBER showsChips)
    Q_PROPERTY(QString chipsCaption MEMBER chipsCaption)
    Q_PROPERTY(QList<CircuitChip> chips MEMBER chips)

public:
    struct Inputs
    {
        TorConnectionState state;
        TorSettings settings;
        std::optional<StudioPorts> appliedPorts;
        QList<TorCircuit> circuits;
        std::optional<QString> selectedCircuitID;
        StudioHopCountry::Map hopCountries; // fingerprint → country code
        // An exit country chosen that tor has not confirmed yet.
        std::optional<StudioExitSwitch> exitSwitch;
        TaviLanguage language = TaviLanguage::en;
    };

    using LocalNode = CircuitLocalNode;
    using RelayCard = CircuitRelayCard;
    using Chip = CircuitChip;

    static constexpr int maximumChips = 8;

    QString title;
    QString symbol; // "point.3.connected.trianglepath.dotted"
    bool showsCount = false;
    QString countText; // "10 built circuits"
    QString rotateTitle;
    QString rotateSymbol; // "arrow.triangle.2.circlepath"
    bool rotateEnabled = false;

    LocalNode localNode;
    std::array<bool, 3> arrowActive{}; // this computer → guard → middle → exit
    RelayCard guardCard;
    RelayCard middleCard;
    RelayCard exitCard;

    std::optional<QString> drawnCircuitID;
    bool showsChips = false; // two built circuits or more
    QString chipsCaption;
    QList<Chip> chips; // the first eight built circuits

    // The three arrows and the three relay slots in path order.
    QList<bool> arrows() const { return {arrowActive[0], arrowActive[1], arrowActive[2]}; }
    QList<CircuitRelayCard> relays() const { return {guardCard, middleCard, exitCard}; }

    bool operator==(const CircuitTopologyCard &) const = default;

    static CircuitTopologyCard build(const Inputs &inputs);
    // A circuit purpose as tor names it ("GENERAL") in `language`: tor's word in English, a
    // Turkish one for the purposes tor documents; an unknown purpose as reported.
    static QString purposeLabel(const QString &purpose, TaviLanguage language);
};
