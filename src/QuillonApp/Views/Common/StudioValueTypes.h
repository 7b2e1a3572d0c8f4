/*
 * Registers the presenters' result structs with QML without changing them: each gadget here names
 * a foreign C++ type, either as a value type or, for a QList of one, as an anonymous sequence
 * whose elements are that value type. The registration macros are read by moc, so each struct
 * carries Q_GADGET and nothing else.
 */
#pragma once

#include "QuillonApp/Presenters/BridgesCard.h"
#include "QuillonApp/Presenters/CircuitTopologyCard.h"
#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/Presenters/DaemonConsole.h"
#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/Presenters/LeakShieldCards.h"
#include "QuillonApp/Presenters/MenuBarPopover.h"
#include "QuillonApp/Presenters/MissingTorBanner.h"
#include "QuillonApp/Presenters/PortsCard.h"
#include "QuillonApp/Presenters/PreferencesCard.h"
#include "QuillonApp/Presenters/ProfilesCard.h"
#include "QuillonApp/Presenters/StreamsTrafficTab.h"
#include "QuillonApp/Presenters/StudioTone.h"

#include <QList>
#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The presenters' results as value types of the QuillonViews module: the views read them as
// typed values (`backend.hero.title`), and lists of them as sequences. The presenters stay
// headless; only their registration lives here.

struct MissingTorBannerQmlType
{
    // Q_GADGET gives moc a meta-object to hang the QML_FOREIGN and QML_VALUE_TYPE attributes on;
    // the struct has no members of its own.
    Q_GADGET
    QML_FOREIGN(MissingTorBanner)
    QML_VALUE_TYPE(missingTorBanner)
};

// QML value type names must start with a lowercase letter, hence missingTorBannerButton rather
// than the C++ type name.
struct MissingTorBannerButtonQmlType
{
    Q_GADGET
    QML_FOREIGN(MissingTorBannerButton)
    QML_VALUE_TYPE(missingTorBannerButton)
};

struct ConnectionHeroCardQmlType
{
    Q_GADGET
    QML_FOREIGN(ConnectionHeroCard)
    QML_VALUE_TYPE(connectionHeroCard)
};

struct ConnectionHeroBadgeQmlType
{
    Q_GADGET
    QML_FOREIGN(ConnectionHeroBadge)
    QML_VALUE_TYPE(connectionHeroBadge)
};

// QML_ANONYMOUS keeps the list type unnamed in QML, and QML_SEQUENTIAL_CONTAINER lets views index,
// count and iterate a QList<ConnectionHeroBadge> like a JavaScript array.
struct ConnectionHeroBadgeListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<ConnectionHeroBadge>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ConnectionHeroBadge)
};

struct CircuitTopologyCardQmlType
{
    Q_GADGET
    QML_FOREIGN(CircuitTopologyCard)
    QML_VALUE_TYPE(circuitTopologyCard)
};

struct CircuitLocalNodeQmlType
{
    Q_GADGET
    QML_FOREIGN(CircuitLocalNode)
    QML_VALUE_TYPE(circuitLocalNode)
};

struct CircuitRelayCardQmlType
{
    Q_GADGET
    QML_FOREIGN(CircuitRelayCard)
    QML_VALUE_TYPE(circuitRelayCard)
};

struct CircuitRelayCardListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<CircuitRelayCard>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(CircuitRelayCard)
};

struct CircuitChipQmlType
{
    Q_GADGET
    QML_FOREIGN(CircuitChip)
    QML_VALUE_TYPE(circuitChip)
};

struct CircuitChipListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<CircuitChip>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(CircuitChip)
};

struct ExitCountryGridQmlType
{
    Q_GADGET
    QML_FOREIGN(ExitCountryGrid)
    QML_VALUE_TYPE(exitCountryGrid)
};

struct ExitCountryTileQmlType
{
    Q_GADGET
    QML_FOREIGN(ExitCountryTile)
    QML_VALUE_TYPE(exitCountryTile)
};

// The sequence names ExitCountryTile as its element, so each element is read with the tile value
// type registered just above.
struct ExitCountryTileListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<ExitCountryTile>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ExitCountryTile)
};

// The popover's metrics and quick tiles each get both a value type and a list type, as do the
// stream speed figures below.
struct MenuBarPopoverQmlType
{
    Q_GADGET
    QML_FOREIGN(MenuBarPopover)
    QML_VALUE_TYPE(menuBarPopover)
};

struct PopoverMetricQmlType
{
    Q_GADGET
    QML_FOREIGN(PopoverMetric)
    QML_VALUE_TYPE(popoverMetric)
};

struct PopoverMetricListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<PopoverMetric>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(PopoverMetric)
};

struct PopoverQuickTileQmlType
{
    Q_GADGET
    QML_FOREIGN(PopoverQuickTile)
    QML_VALUE_TYPE(popoverQuickTile)
};

struct PopoverQuickTileListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<PopoverQuickTile>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(PopoverQuickTile)
};

struct StreamsTrafficTabQmlType
{
    Q_GADGET
    QML_FOREIGN(StreamsTrafficTab)
    QML_VALUE_TYPE(streamsTrafficTab)
};

struct StreamsSpeedFigureQmlType
{
    Q_GADGET
    QML_FOREIGN(StreamsSpeedFigure)
    QML_VALUE_TYPE(streamsSpeedFigure)
};

struct StreamsSpeedFigureListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<StreamsSpeedFigure>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(StreamsSpeedFigure)
};

struct LeakShieldCardsQmlType
{
    Q_GADGET
    QML_FOREIGN(LeakShieldCards)
    QML_VALUE_TYPE(leakShieldCards)
};

// Registered as shieldSwitchRow, not the C++ type name; views use this name when declaring a
// property of the type.
struct LeakShieldSwitchRowQmlType
{
    Q_GADGET
    QML_FOREIGN(LeakShieldSwitchRow)
    QML_VALUE_TYPE(shieldSwitchRow)
};

struct LeakShieldSwitchRowListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<LeakShieldSwitchRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(LeakShieldSwitchRow)
};

// Registered as exitVerdictRow, with no list type beside it, so it is read as a single value.
struct LeakShieldExitVerdictQmlType
{
    Q_GADGET
    QML_FOREIGN(LeakShieldExitVerdict)
    QML_VALUE_TYPE(exitVerdictRow)
};

// The ports and profiles cards are single values; only the profile rows also get a list type.
struct PortsCardQmlType
{
    Q_GADGET
    QML_FOREIGN(PortsCard)
    QML_VALUE_TYPE(portsCard)
};

struct ProfilesCardQmlType
{
    Q_GADGET
    QML_FOREIGN(ProfilesCard)
    QML_VALUE_TYPE(profilesCard)
};

struct ProfilesCardRowQmlType
{
    Q_GADGET
    QML_FOREIGN(ProfilesCardRow)
    QML_VALUE_TYPE(profileRow)
};

struct ProfilesCardRowListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<ProfilesCardRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ProfilesCardRow)
};

struct BridgesCardQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCard)
    QML_VALUE_TYPE(bridgesCard)
};

// The bridge types are registered under short names (bridgeModeTile, binaryChip, bridgeTileGrid)
// that drop the BridgesCard prefix.
struct BridgesCardModeTileQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardModeTile)
    QML_VALUE_TYPE(bridgeModeTile)
};

struct BridgesCardModeTileListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<BridgesCardModeTile>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(BridgesCardModeTile)
};

struct BridgesCardBinaryChipQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardBinaryChip)
    QML_VALUE_TYPE(binaryChip)
};

struct BridgesCardBinaryChipListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<BridgesCardBinaryChip>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(BridgesCardBinaryChip)
};

struct BridgesCardTileGridQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardTileGrid)
    QML_VALUE_TYPE(bridgeTileGrid)
};

struct PreferencesCardQmlType
{
    Q_GADGET
    QML_FOREIGN(PreferencesCard)
    QML_VALUE_TYPE(preferencesCard)
};

// Preference rows and shortcut chips are likewise renamed, to preferenceSwitchRow and
// shortcutChip.
struct PreferencesCardSwitchRowQmlType
{
    Q_GADGET
    QML_FOREIGN(PreferencesCardSwitchRow)
    QML_VALUE_TYPE(preferenceSwitchRow)
};

struct PreferencesCardSwitchRowListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<PreferencesCardSwitchRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(PreferencesCardSwitchRow)
};

struct PreferencesCardShortcutChipQmlType
{
    Q_GADGET
    QML_FOREIGN(PreferencesCardShortcutChip)
    QML_VALUE_TYPE(shortcutChip)
};

struct PreferencesCardShortcutChipListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<PreferencesCardShortcutChip>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(PreferencesCardShortcutChip)
};

// Registered as daemonConsole with no list companion.
struct DaemonConsoleQmlType
{
    Q_GADGET
    QML_FOREIGN(DaemonConsole)
    QML_VALUE_TYPE(daemonConsole)
};
