/*
 * Builds the Leak Shield tab's three cards from the view model and republishes each one only when
 * its value changes. The switch, verify and copy actions go back to the view model, and verify and
 * copyProfile rebuild a card on the spot so they act on current values.
 */
#include "QuillonApp/Views/LeakShield/LeakShieldTabBackend.h"

using Switch = LeakShieldCards::Switch;

LeakShieldTabBackend::LeakShieldTabBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    // Built once here so QML reads built-in cards before a view model is handed over.
    rebuildAll();
}

void LeakShieldTabBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
    // These signals feed readConnection, which the shield and ports cards read; profiles are
    // rebuilt too because they read settings.
    follow(vm, {&VM::settingsChanged, &VM::connectionStateChanged, &VM::appliedPortsChanged}, [this] {
        rebuildShield();
        rebuildPorts();
        rebuildProfiles();
    });
    follow(vm, {&VM::isSystemSOCKSActiveChanged, &VM::systemProxyPendingChanged, &VM::activeNetworkServiceNameChanged,
                &VM::isCheckingLeakChanged, &VM::leakCheckResultChanged},
           [this] { rebuildShield(); });
}

void LeakShieldTabBackend::rebuildAll()
{
    rebuildShield();
    rebuildPorts();
    rebuildProfiles();
}

LeakShieldCards LeakShieldTabBackend::buildShield() const
{
    LeakShieldCards::Inputs in;
    in.language = language();
    // Without a view model readConnection returns early, so the language set above is the only
    // input taken.
    readConnection(in);
    if (const TorStudioViewModel *vm = viewModel()) {
        in.isSystemSOCKSActive = vm->isSystemSOCKSActive();
        in.systemProxyPending = vm->systemProxyPending();
        in.activeNetworkServiceName = vm->activeNetworkServiceName();
        in.isCheckingLeak = vm->isCheckingLeak();
        in.leakCheckResult = vm->leakCheckResult();
    }
    return LeakShieldCards::build(in);
}

void LeakShieldTabBackend::rebuildShield()
{
    // store compares the whole card, so the signal fires only when a rebuild changed something.
    if (store(m_shield, buildShield()))
        Q_EMIT shieldChanged();
}

void LeakShieldTabBackend::rebuildPorts()
{
    PortsCard::Inputs in;
    in.language = language();
    readConnection(in);
    if (store(m_ports, PortsCard::build(in)))
        Q_EMIT portsChanged();
}

void LeakShieldTabBackend::rebuildProfiles()
{
    ProfilesCard::Inputs in;
    in.language = language();
    if (const TorStudioViewModel *vm = viewModel())
        in.settings = vm->settings();
    if (store(m_profiles, ProfilesCard::build(in)))
        Q_EMIT profilesChanged();
}

void LeakShieldTabBackend::setSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    flipSwitch(id, on,
               {{LeakShieldCards::switchId(Switch::systemProxy), &VM::toggleSystemSOCKSProxy},
                {LeakShieldCards::switchId(Switch::httpBridge), &VM::setHTTPBridgeEnabled},
                {LeakShieldCards::switchId(Switch::autoEnableSystemSOCKS), &VM::setAutoEnableSystemSOCKS},
                {LeakShieldCards::switchId(Switch::killSwitchAlert), &VM::setKillSwitchAlertEnabled}});
}

void LeakShieldTabBackend::verify()
{
    // The rule as it stands now, not as last published.
    if (viewModel() && buildShield().verifyEnabled)
        viewModel()->runLeakCheck(false);
}

void LeakShieldTabBackend::copyExitIP()
{
    const TorStudioViewModel *vm = viewModel();
    // With no leak check result yet there is nothing to copy.
    if (vm && vm->leakCheckResult())
        copyToClipboard(LeakShieldCards::copyExitIPRequest(vm->leakCheckResult()->exitIP()));
}

void LeakShieldTabBackend::copyProfile(const QString &id)
{
    const TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // The card is rebuilt from current settings rather than read from m_profiles, so the copied
    // recipe matches the settings now; the first row with the id wins, and an unknown id copies
    // nothing.
    for (const ProfilesCard::Row &row : ProfilesCard::build({vm->settings(), language()}).rows) {
        if (row.id == id) {
            copyToClipboard(row.copy);
            return;
        }
    }
}
