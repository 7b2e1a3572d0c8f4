#pragma once

#include "QuillonApp/Presenters/StudioHopCountry.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorRelayRole.h"
#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// What the live circuit map card shows: the header with the built-circuit count and the rotate
// button, the node row (this computer, then the guard, middle and exit relays of the drawn
// circuit, joined by three arrows) and the chips that choose the drawn circuit.
struct CircuitTopologyCard
{
    struct Inputs
    {
        TorConnectionState state;
        TorSettings settings;
        std::optional<StudioPorts> appliedPorts;
        QList<TorCircuit> circuits;
        std::optional<QString> selectedCircuitID;
        StudioHopCountry::Map hopCountries; // fingerprint → country code
        TaviLanguage language = TaviLanguage::en;
    };

    struct LocalNode
    {
        QString title;      // "This Computer"
        QString address;    // "127.0.0.1:9150"
        QString cipherLine; // "3x AES-CTR Onion"
    };

    // One relay slot. The badge colour belongs to the slot (guard, middle, exit), drawn muted
    // while the slot is not lit.
    struct RelayCard
    {
        TorRelayRole role;  // the slot's role, not the hop's own
        QString roleLabel;  // "Guard", "Middle", "Exit" in the language
        bool lit = false;   // the slot holds a hop
        QString name;       // nickname, or "Awaiting circuit"
        QString fingerprintLine; // "$" + short fingerprint + "…", or "—"
        // The hop's own country (lit only; "??" when not known).
        bool showsHopCountry = false;
        QString hopCountryCode;
        QString hopCountryFlag;
        // The exit slot only: the flag of the exit country chosen in the settings, lit or not.
        QString chosenExitFlag;
    };

    struct Chip
    {
        QString circuitID; // what a click stores as the selected circuit
        QString idText;    // "#" + id
        QString label;     // the exit relay's nickname, else the circuit's purpose
        bool selected = false;
    };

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

    static CircuitTopologyCard build(const Inputs &inputs);
};
