#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorBridgeMode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The bridges card: the four mode tiles, the executable chips and the tile grid.
namespace BridgesCardPresenter {

struct ModeTile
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

    bool operator==(const ModeTile &other) const = default;
};

// One tile per mode, in the modes' order; the one equal to the editor's mode is selected.
QList<ModeTile> modeTiles(TorBridgeMode selectedMode, TaviLanguage language);

struct BinaryChip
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

    bool operator==(const BinaryChip &other) const = default;
};

// The three chips from the view model's executable paths (absent: not found). The path itself is
// never shown.
QList<BinaryChip> binaryChips(const std::optional<QString> &torBinaryPath, const std::optional<QString> &obfs4BinaryPath,
                              const std::optional<QString> &snowflakeBinaryPath, TaviLanguage language);

// The tile grid: as many columns as fit at 200 pt each with 8 pt between them (at least one),
// sharing the width equally.
constexpr double tileMinimumWidth = 200;
constexpr double tileSpacing = 8;
struct TileGrid
{
    Q_GADGET
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(double columnWidth MEMBER columnWidth)

public:
    int columns = 1;
    double columnWidth = 0;

    bool operator==(const TileGrid &other) const = default;
};
TileGrid tileGrid(double width);

struct Texts
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QString saveButton MEMBER saveButton)
    Q_PROPERTY(QString saveSymbol MEMBER saveSymbol)
    Q_PROPERTY(QString linesCaption MEMBER linesCaption)
    Q_PROPERTY(QString selectedSymbol MEMBER selectedSymbol)

public:
    QString title;
    QString titleSymbol;
    QString saveButton;
    QString saveSymbol;
    QString linesCaption;
    QString selectedSymbol; // the check on the selected tile

    bool operator==(const Texts &) const = default;
};
Texts texts(TaviLanguage language);

} // namespace BridgesCardPresenter
