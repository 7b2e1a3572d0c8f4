#include "QuillonApp/Views/PopoverViewPresenter.h"

#include "QuillonApp/Presenters/MenuBarPopover.h"
#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

#include <QVariantList>

PopoverViewPresenter::PopoverViewPresenter(QObject *parent)
    : StudioViewPresenter(parent)
{
    rebuildAll();
}

void PopoverViewPresenter::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::connectionStateChanged, &VM::settingsChanged, &VM::appliedPortsChanged,
                &VM::trafficSnapshotChanged, &VM::isHTTPBridgeRunningChanged, &VM::languageChanged},
           [this] { rebuildAll(); });
}

int PopoverViewPresenter::quickTileColumns(double width) const
{
    return MenuBarPopover::quickTileColumns(width);
}

double PopoverViewPresenter::quickTileWidth(double width) const
{
    return StudioAdaptiveGrid::columnWidth(width, quickTileColumns(width), MenuBarPopover::quickTileSpacing);
}

void PopoverViewPresenter::pressMainButton()
{
    TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    if (MenuBarPopover::mainActionFor(vm->connectionState()) == MenuBarPopover::MainAction::disconnect)
        vm->disconnect();
    else
        vm->connect();
}

void PopoverViewPresenter::rebuildAll()
{
    MenuBarPopover::Inputs in;
    readConnectionSummary(in);
    const MenuBarPopover popover = MenuBarPopover::build(in);
    QVariantList metrics;
    for (const MenuBarPopover::Metric &metric : popover.metrics)
        metrics << QVariantMap{{QStringLiteral("label"), metric.label}, {QStringLiteral("value"), metric.value}};
    QVariantList tiles;
    for (const MenuBarPopover::QuickTile &tile : popover.quickTiles) {
        tiles << QVariantMap{{QStringLiteral("code"), tile.code},
                             {QStringLiteral("text"), tile.text},
                             {QStringLiteral("selected"), tile.selected}};
    }
    const QVariantMap map{
        {QStringLiteral("title"), popover.title},
        {QStringLiteral("statusLine"), popover.statusLine},
        {QStringLiteral("statusTone"), StudioTones::toRaw(popover.statusTone)},
        {QStringLiteral("exitBadge"), popover.exitBadge},
        {QStringLiteral("showsBootstrap"), popover.showsBootstrap},
        {QStringLiteral("bootstrapValue"), popover.bootstrapValue},
        {QStringLiteral("bootstrapSummary"), popover.bootstrapSummary},
        {QStringLiteral("mainTitle"), popover.mainTitle},
        {QStringLiteral("mainSymbol"), popover.mainSymbol},
        {QStringLiteral("newIdentityTitle"), popover.newIdentityTitle},
        {QStringLiteral("newIdentitySymbol"), popover.newIdentitySymbol},
        {QStringLiteral("newIdentityEnabled"), popover.newIdentityEnabled},
        {QStringLiteral("metrics"), metrics},
        {QStringLiteral("quickExitHeading"), popover.quickExitHeading},
        {QStringLiteral("quickTiles"), tiles},
        {QStringLiteral("openStudioTitle"), popover.openStudioTitle},
        {QStringLiteral("openStudioSymbol"), popover.openStudioSymbol},
        {QStringLiteral("quitTitle"), popover.quitTitle},
    };
    if (store(m_popover, map))
        Q_EMIT popoverChanged();
}
