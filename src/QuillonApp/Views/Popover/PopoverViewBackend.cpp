/*
 * Rebuilds a single MenuBarPopover value for QML whenever a followed view-model signal fires,
 * including exit-switch state and failure, and emits popoverChanged only when store reports a new
 * value. It also forwards the quick exit-country grid's layout math and the main button press.
 */
#include "QuillonApp/Views/Popover/PopoverViewBackend.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

PopoverViewBackend::PopoverViewBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    rebuildAll();
}

void PopoverViewBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Each of these signals triggers a full rebuild, since the popover is one value built from all
    // its inputs.
    follow(vm, {&VM::connectionStateChanged, &VM::settingsChanged, &VM::appliedPortsChanged,
                &VM::trafficSnapshotChanged, &VM::isHTTPBridgeRunningChanged, &VM::exitSwitchChanged,
                &VM::exitSwitchFailureChanged, &VM::languageChanged},
           [this] { rebuildAll(); });
}

int PopoverViewBackend::quickTileColumns(double width) const
{
    return MenuBarPopover::quickTileColumns(width);
}

double PopoverViewBackend::quickTileWidth(double width) const
{
    return StudioAdaptiveGrid::columnWidth(width, quickTileColumns(width), MenuBarPopover::quickTileSpacing);
}

void PopoverViewBackend::pressMainButton()
{
    TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // The action is decided from the state at the moment of the click, not from the last built
    // popover.
    if (MenuBarPopover::mainActionFor(vm->connectionState()) == MenuBarPopover::MainAction::disconnect)
        vm->disconnect();
    else
        vm->connect();
}

void PopoverViewBackend::rebuildAll()
{
    MenuBarPopover::Inputs in;
    readConnectionSummary(in);
    // Without a view model only the fields filled by readConnectionSummary are set, and the
    // exit-switch inputs keep their defaults.
    if (const TorStudioViewModel *vm = viewModel()) {
        in.exitSwitch = vm->exitSwitch();
        in.exitSwitchFailure = vm->exitSwitchFailure();
    }
    if (store(m_popover, MenuBarPopover::build(in)))
        Q_EMIT popoverChanged();
}
