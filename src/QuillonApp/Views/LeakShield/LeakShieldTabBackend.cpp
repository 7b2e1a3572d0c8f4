#include "QuillonApp/Views/LeakShield/LeakShieldTabBackend.h"

#include "QuillonApp/Presenters/LeakShieldPresenter.h"
#include "QuillonApp/Presenters/PortsCardPresenter.h"
#include "QuillonApp/Presenters/ProfilesCardPresenter.h"

using LeakShieldPresenter::ShieldSwitch;

LeakShieldTabBackend::LeakShieldTabBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    rebuildAll();
}

void LeakShieldTabBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
    follow(vm, {&VM::settingsChanged, &VM::connectionStateChanged, &VM::appliedPortsChanged}, [this] {
        rebuildSwitchRows();
        rebuildReconnectNote();
        rebuildProfiles();
    });
    follow(vm, {&VM::isSystemSOCKSActiveChanged, &VM::systemProxyPendingChanged, &VM::activeNetworkServiceNameChanged},
           [this] { rebuildSwitchRows(); });
    follow(vm, {&VM::connectionStateChanged, &VM::isCheckingLeakChanged}, [this] { Q_EMIT verifyChanged(); });
    follow(vm, {&VM::leakCheckResultChanged}, [this] { rebuildVerdict(); });
}

void LeakShieldTabBackend::rebuildAll()
{
    rebuildSwitchRows();
    rebuildVerdict();
    rebuildReconnectNote();
    rebuildProfiles();
    Q_EMIT textsChanged();
    Q_EMIT verifyChanged();
}

void LeakShieldTabBackend::rebuildSwitchRows()
{
    LeakShieldPresenter::ShieldState state;
    if (const TorStudioViewModel *vm = viewModel()) {
        state.settings = vm->settings();
        state.connectionState = vm->connectionState();
        state.appliedPorts = vm->appliedPorts();
        state.isSystemSOCKSActive = vm->isSystemSOCKSActive();
        state.systemProxyPending = vm->systemProxyPending();
        state.activeNetworkServiceName = vm->activeNetworkServiceName();
    }
    if (store(m_switchRows, LeakShieldPresenter::switchRows(state, language())))
        Q_EMIT switchRowsChanged();
}

void LeakShieldTabBackend::rebuildVerdict()
{
    LeakShieldPresenter::ExitVerdictRow verdict;
    verdict.shown = false;
    if (const TorStudioViewModel *vm = viewModel(); vm && vm->leakCheckResult())
        verdict = LeakShieldPresenter::verdictRow(*vm->leakCheckResult(), language());
    if (store(m_verdict, verdict))
        Q_EMIT verdictChanged();
}

void LeakShieldTabBackend::rebuildReconnectNote()
{
    QString note;
    if (const TorStudioViewModel *vm = viewModel()) {
        note = PortsCardPresenter::reconnectNote(vm->connectionState(), vm->settings(),
                                                 vm->appliedPorts(), language())
                   .value_or(QString());
    }
    if (store(m_reconnectNote, note))
        Q_EMIT reconnectNoteChanged();
}

void LeakShieldTabBackend::rebuildProfiles()
{
    QList<ProfilesCardPresenter::ProfileRow> profiles;
    if (const TorStudioViewModel *vm = viewModel())
        profiles = ProfilesCardPresenter::rows(vm->settings(), language());
    if (store(m_profiles, profiles))
        Q_EMIT profilesChanged();
}

QString LeakShieldTabBackend::verifySymbol()
{
    return LeakShieldPresenter::verifySymbolName();
}

bool LeakShieldTabBackend::verifyEnabled() const
{
    const TorStudioViewModel *vm = viewModel();
    return vm && LeakShieldPresenter::verifyEnabled(vm->connectionState(), vm->isCheckingLeak());
}

bool LeakShieldTabBackend::isChecking() const
{
    return viewModel() && viewModel()->isCheckingLeak();
}

QString LeakShieldTabBackend::explanation() const
{
    return LeakShieldPresenter::exitCheckExplanation(language());
}

QStringList LeakShieldTabBackend::fieldIds()
{
    QStringList ids;
    for (const PortsCardPresenter::PortField field : PortsCardPresenter::portFields)
        ids << PortsCardPresenter::fieldId(field);
    return ids;
}

QStringList LeakShieldTabBackend::fieldLabels()
{
    QStringList labels;
    for (const PortsCardPresenter::PortField field : PortsCardPresenter::portFields)
        labels << PortsCardPresenter::fieldLabel(field);
    return labels;
}

void LeakShieldTabBackend::setSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    flipSwitch(id, on,
               {{LeakShieldPresenter::switchId(ShieldSwitch::systemProxy), &VM::toggleSystemSOCKSProxy},
                {LeakShieldPresenter::switchId(ShieldSwitch::httpBridge), &VM::setHTTPBridgeEnabled},
                {LeakShieldPresenter::switchId(ShieldSwitch::autoEnableSystemSOCKS), &VM::setAutoEnableSystemSOCKS},
                {LeakShieldPresenter::switchId(ShieldSwitch::killSwitchAlert), &VM::setKillSwitchAlertEnabled}});
}

void LeakShieldTabBackend::verify()
{
    if (verifyEnabled())
        viewModel()->runLeakCheck(false);
}

void LeakShieldTabBackend::copyExitIP()
{
    const TorStudioViewModel *vm = viewModel();
    if (vm && vm->leakCheckResult())
        copyToClipboard(LeakShieldPresenter::copyExitIPRequest(vm->leakCheckResult()->exitIP()));
}

void LeakShieldTabBackend::copyProfile(const QString &id)
{
    const TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    for (const ProfilesCardPresenter::ProfileRow &row : ProfilesCardPresenter::rows(vm->settings(), language())) {
        if (row.id == id) {
            copyToClipboard(row.copy);
            return;
        }
    }
}
