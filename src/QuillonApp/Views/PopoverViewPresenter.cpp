/*
 * Builds the MenuBarPopover value for QML on top of StudioViewPresenter. Its rebuild fills only
 * the connection summary and follows no exit-switch signals, so the exit-switch inputs stay at
 * MenuBarPopover::Inputs defaults.
 */
#include "QuillonApp/Views/PopoverViewPresenter.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

PopoverViewPresenter::PopoverViewPresenter(QObject *parent)
    : StudioViewPresenter(parent)
{
    rebuildAll();
}

void PopoverViewPresenter::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Any listed change rebuilds the whole popover.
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
    // Chosen from the connection state at the click; a null view model does nothing.
    if (MenuBarPopover::mainActionFor(vm->connectionState()) == MenuBarPopover::MainAction::disconnect)
        vm->disconnect();
    else
        vm->connect();
}

void PopoverViewPresenter::rebuildAll()
{
    MenuBarPopover::Inputs in;
    readConnectionSummary(in);
    if (store(m_popover, MenuBarPopover::build(in)))
        Q_EMIT popoverChanged();
}
