#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorBridgeMode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One bridge mode the editor can select.
struct BridgesCardModeTile
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    TorBridgeMode mode;
    QString id; // the mode's raw value
    QString title;
    QString subtitle;
    bool selected = false;

    bool operator==(const BridgesCardModeTile &other) const = default;
};

// Whether one executable the bridges need was found. The path itself is never shown.
struct BridgesCardBinaryChip
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(StudioTones::Tone tone MEMBER tone)
    Q_PROPERTY(bool found MEMBER found)

public:
    QString name; // "tor", "obfs4proxy/lyrebird", "snowflake-client" (every language)
    bool found = false;
    QString statusText; // "Ready" / "Hazır", or "Not found" / "Yok"
    StudioTone tone = StudioTone::warning; // the dot: success when found, warning otherwise

    bool operator==(const BridgesCardBinaryChip &other) const = default;
};

// The mode tiles' grid for one width.
struct BridgesCardTileGrid
{
    Q_GADGET
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(double columnWidth MEMBER columnWidth)

public:
    int columns = 1;
    double columnWidth = 0;

    bool operator==(const BridgesCardTileGrid &other) const = default;
};

// What the bridges card of the Bridges & Logs tab shows: the four mode tiles, the executable
// chips, the bridge lines' caption and the Save button.
struct BridgesCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QList<BridgesCardModeTile> modeTiles MEMBER modeTiles)
    Q_PROPERTY(QString selectedSymbol MEMBER selectedSymbol)
    Q_PROPERTY(QList<BridgesCardBinaryChip> chips MEMBER chips)
    Q_PROPERTY(QString linesCaption MEMBER linesCaption)
    Q_PROPERTY(QString saveButton MEMBER saveButton)
    Q_PROPERTY(QString saveSymbol MEMBER saveSymbol)

public:
    struct Inputs
    {
        TorBridgeMode selectedMode = TorBridgeMode::disabled; // the editor's
        // The view model's executable paths (absent: not found).
        std::optional<QString> torBinaryPath;
        std::optional<QString> obfs4BinaryPath;
        std::optional<QString> snowflakeBinaryPath;
        TaviLanguage language = TaviLanguage::en;
    };

    using ModeTile = BridgesCardModeTile;
    using BinaryChip = BridgesCardBinaryChip;
    using TileGrid = BridgesCardTileGrid;

    QString title;
    QString titleSymbol;
    // One tile per mode, in the modes' order; the one equal to the editor's mode is selected.
    QList<ModeTile> modeTiles;
    QString selectedSymbol; // the check on the selected tile
    QList<BinaryChip> chips; // tor, obfs4proxy/lyrebird, snowflake-client
    QString linesCaption;
    QString saveButton;
    QString saveSymbol;

    bool operator==(const BridgesCard &) const = default;

    static BridgesCard build(const Inputs &inputs);

    // The tile grid: as many columns as fit at 200 pt each with 8 pt between them (at least
    // one), sharing the width equally.
    static constexpr double tileMinimumWidth = 200;
    static constexpr double tileSpacing = 8;
    static TileGrid tileGrid(double width);
};
