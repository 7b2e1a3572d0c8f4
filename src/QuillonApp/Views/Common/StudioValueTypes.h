#pragma once

#include "QuillonApp/Presenters/BridgesCardPresenter.h"
#include "QuillonApp/Presenters/CircuitTopologyCard.h"
#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/Presenters/DaemonConsolePresenter.h"
#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/Presenters/LeakShieldPresenter.h"
#include "QuillonApp/Presenters/MenuBarPopover.h"
#include "QuillonApp/Presenters/MissingTorBanner.h"
#include "QuillonApp/Presenters/PortsCardPresenter.h"
#include "QuillonApp/Presenters/PreferencesCardPresenter.h"
#include "QuillonApp/Presenters/ProfilesCardPresenter.h"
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
    Q_GADGET
    QML_FOREIGN(MissingTorBanner)
    QML_VALUE_TYPE(missingTorBanner)
};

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

struct ExitCountryTileListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<ExitCountryTile>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ExitCountryTile)
};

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

struct LeakShieldPresenterShieldSwitchRowQmlType
{
    Q_GADGET
    QML_FOREIGN(LeakShieldPresenter::ShieldSwitchRow)
    QML_VALUE_TYPE(shieldSwitchRow)
};

struct LeakShieldPresenterShieldSwitchRowListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<LeakShieldPresenter::ShieldSwitchRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(LeakShieldPresenter::ShieldSwitchRow)
};

struct LeakShieldPresenterExitVerdictRowQmlType
{
    Q_GADGET
    QML_FOREIGN(LeakShieldPresenter::ExitVerdictRow)
    QML_VALUE_TYPE(exitVerdictRow)
};

struct ProfilesCardPresenterProfileRowQmlType
{
    Q_GADGET
    QML_FOREIGN(ProfilesCardPresenter::ProfileRow)
    QML_VALUE_TYPE(profileRow)
};

struct ProfilesCardPresenterProfileRowListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<ProfilesCardPresenter::ProfileRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ProfilesCardPresenter::ProfileRow)
};

struct BridgesCardPresenterModeTileQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardPresenter::ModeTile)
    QML_VALUE_TYPE(bridgeModeTile)
};

struct BridgesCardPresenterModeTileListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<BridgesCardPresenter::ModeTile>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(BridgesCardPresenter::ModeTile)
};

struct BridgesCardPresenterBinaryChipQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardPresenter::BinaryChip)
    QML_VALUE_TYPE(binaryChip)
};

struct BridgesCardPresenterBinaryChipListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<BridgesCardPresenter::BinaryChip>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(BridgesCardPresenter::BinaryChip)
};

struct BridgesCardPresenterTileGridQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardPresenter::TileGrid)
    QML_VALUE_TYPE(bridgeTileGrid)
};

struct PreferencesCardPresenterSwitchRowQmlType
{
    Q_GADGET
    QML_FOREIGN(PreferencesCardPresenter::SwitchRow)
    QML_VALUE_TYPE(preferenceSwitchRow)
};

struct PreferencesCardPresenterSwitchRowListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<PreferencesCardPresenter::SwitchRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(PreferencesCardPresenter::SwitchRow)
};

struct PreferencesCardPresenterShortcutChipQmlType
{
    Q_GADGET
    QML_FOREIGN(PreferencesCardPresenter::ShortcutChip)
    QML_VALUE_TYPE(shortcutChip)
};

struct PreferencesCardPresenterShortcutChipListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<PreferencesCardPresenter::ShortcutChip>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(PreferencesCardPresenter::ShortcutChip)
};

struct LeakShieldPresenterTextsQmlType
{
    Q_GADGET
    QML_FOREIGN(LeakShieldPresenter::Texts)
    QML_VALUE_TYPE(shieldTexts)
};

struct PortsCardPresenterTextsQmlType
{
    Q_GADGET
    QML_FOREIGN(PortsCardPresenter::Texts)
    QML_VALUE_TYPE(portsCardTexts)
};

struct ProfilesCardPresenterTextsQmlType
{
    Q_GADGET
    QML_FOREIGN(ProfilesCardPresenter::Texts)
    QML_VALUE_TYPE(profilesCardTexts)
};

struct BridgesCardPresenterTextsQmlType
{
    Q_GADGET
    QML_FOREIGN(BridgesCardPresenter::Texts)
    QML_VALUE_TYPE(bridgesCardTexts)
};

struct PreferencesCardPresenterTextsQmlType
{
    Q_GADGET
    QML_FOREIGN(PreferencesCardPresenter::Texts)
    QML_VALUE_TYPE(preferencesCardTexts)
};

struct DaemonConsolePresenterTextsQmlType
{
    Q_GADGET
    QML_FOREIGN(DaemonConsolePresenter::Texts)
    QML_VALUE_TYPE(daemonConsoleTexts)
};
