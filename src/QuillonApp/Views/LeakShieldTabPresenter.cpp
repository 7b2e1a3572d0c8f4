/*
 * Turns the view model's settings, connection state, applied ports, proxy status and leak-check
 * result into QVariant lists and maps for the Leak Shield tab: switch rows, exit verdict,
 * reconnect note and profile rows. attach ties each group of view-model signals only to the
 * rebuilds that read them, while a language change rebuilds everything. Each rebuild makes a fresh
 * value and emits its own signal only when store reports a change. The title and symbol getters
 * read localized text tables on demand. The action slots at the end forward clicks to the view
 * model or the clipboard.
 */
#include "QuillonApp/Views/LeakShieldTabPresenter.h"

#include "QuillonApp/Presenters/LeakShieldPresenter.h"
#include "QuillonApp/Presenters/PortsCardPresenter.h"
#include "QuillonApp/Presenters/ProfilesCardPresenter.h"

using LeakShieldPresenter::ShieldSwitch;

LeakShieldTabPresenter::LeakShieldTabPresenter(QObject *parent)
    : StudioViewPresenter(parent)
{
    // No view model is attached yet, so every rebuild runs with viewModel() null and QML gets
    // defined empty or default values from the start.
    rebuildAll();
}

void LeakShieldTabPresenter::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Every text depends on the language, so everything is rebuilt, and textsChanged and
    // verifyChanged re-announce the getters that read language() directly.
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
    // Settings, connection state and applied ports feed the switch rows, the reconnect note and
    // the profile rows; the verdict reads none of them, so it is left alone.
    follow(vm, {&VM::settingsChanged, &VM::connectionStateChanged, &VM::appliedPortsChanged}, [this] {
        rebuildSwitchRows();
        rebuildReconnectNote();
        rebuildProfiles();
    });
    // The system proxy's status, pending flag and network service appear only in the switch rows.
    follow(vm, {&VM::isSystemSOCKSActiveChanged, &VM::systemProxyPendingChanged, &VM::activeNetworkServiceNameChanged},
           [this] { rebuildSwitchRows(); });
    // verifyEnabled and isChecking are computed on each read, so this only tells QML to read them
    // again.
    follow(vm, {&VM::connectionStateChanged, &VM::isCheckingLeakChanged}, [this] { Q_EMIT verifyChanged(); });
    follow(vm, {&VM::leakCheckResultChanged}, [this] { rebuildVerdict(); });
}

void LeakShieldTabPresenter::rebuildAll()
{
    rebuildSwitchRows();
    rebuildVerdict();
    rebuildReconnectNote();
    rebuildProfiles();
    Q_EMIT textsChanged();
    Q_EMIT verifyChanged();
}

void LeakShieldTabPresenter::rebuildSwitchRows()
{
    // Without a view model the rows still come from a default ShieldState, so the switches are
    // listed even before attach.
    LeakShieldPresenter::ShieldState state;
    if (const TorStudioViewModel *vm = viewModel()) {
        state.settings = vm->settings();
        state.connectionState = vm->connectionState();
        state.appliedPorts = vm->appliedPorts();
        state.isSystemSOCKSActive = vm->isSystemSOCKSActive();
        state.systemProxyPending = vm->systemProxyPending();
        state.activeNetworkServiceName = vm->activeNetworkServiceName();
    }
    QVariantList rows;
    for (const LeakShieldPresenter::ShieldSwitchRow &row : LeakShieldPresenter::switchRows(state, language())) {
        rows << QVariantMap{{QStringLiteral("id"), row.id},
                            {QStringLiteral("title"), row.title},
                            {QStringLiteral("subtitle"), row.subtitle},
                            {QStringLiteral("isOn"), row.isOn},
                            {QStringLiteral("pending"), row.pending}};
    }
    // store returns whether m_switchRows took a new value; an identical rebuild emits nothing, so
    // QML keeps its current rows.
    if (store(m_switchRows, rows))
        Q_EMIT switchRowsChanged();
}

void LeakShieldTabPresenter::rebuildVerdict()
{
    QVariantMap verdict;
    // With no leak-check result yet the verdict stays an empty map.
    if (const TorStudioViewModel *vm = viewModel(); vm && vm->leakCheckResult()) {
        const LeakShieldPresenter::ExitVerdictRow row =
            LeakShieldPresenter::verdictRow(*vm->leakCheckResult(), language());
        verdict = {{QStringLiteral("symbol"), row.symbolName},
                   {QStringLiteral("tone"), StudioTones::toRaw(row.tone)},
                   {QStringLiteral("exitIP"), row.exitIP},
                   {QStringLiteral("badge"), row.badge},
                   {QStringLiteral("note"), row.note},
                   {QStringLiteral("copyButton"), row.copyButtonText}};
    }
    if (store(m_verdict, verdict))
        Q_EMIT verdictChanged();
}

void LeakShieldTabPresenter::rebuildReconnectNote()
{
    QString note;
    if (const TorStudioViewModel *vm = viewModel()) {
        // reconnectNote gives an optional; when there is no note it becomes an empty string.
        note = PortsCardPresenter::reconnectNote(vm->connectionState(), vm->settings(),
                                                 vm->appliedPorts(), language())
                   .value_or(QString());
    }
    if (store(m_reconnectNote, note))
        Q_EMIT reconnectNoteChanged();
}

void LeakShieldTabPresenter::rebuildProfiles()
{
    QVariantList profiles;
    if (const TorStudioViewModel *vm = viewModel()) {
        for (const ProfilesCardPresenter::ProfileRow &row : ProfilesCardPresenter::rows(vm->settings(), language())) {
            profiles << QVariantMap{{QStringLiteral("id"), row.id},
                                    {QStringLiteral("name"), row.name},
                                    {QStringLiteral("symbol"), row.symbolName},
                                    {QStringLiteral("category"), row.category},
                                    {QStringLiteral("summary"), row.summary},
                                    {QStringLiteral("snippet"), row.snippet}};
        }
    }
    if (store(m_profiles, profiles))
        Q_EMIT profilesChanged();
}

QString LeakShieldTabPresenter::controlsTitle() const
{
    return LeakShieldPresenter::texts(language()).controlsTitle;
}

// Static and not following language(): the symbol is always read from the English table.
QString LeakShieldTabPresenter::controlsSymbol()
{
    return LeakShieldPresenter::texts(TaviLanguage::en).controlsSymbol;
}

QString LeakShieldTabPresenter::exitCheckTitle() const
{
    return LeakShieldPresenter::texts(language()).exitCheckTitle;
}

QString LeakShieldTabPresenter::exitCheckSymbol()
{
    return LeakShieldPresenter::texts(TaviLanguage::en).exitCheckSymbol;
}

QString LeakShieldTabPresenter::verifyButton() const
{
    return LeakShieldPresenter::texts(language()).verifyButton;
}

QString LeakShieldTabPresenter::verifySymbol()
{
    return LeakShieldPresenter::verifySymbolName();
}

bool LeakShieldTabPresenter::verifyEnabled() const
{
    const TorStudioViewModel *vm = viewModel();
    // False while no view model is attached; otherwise the presenter's rule on connection state
    // and a running check decides.
    return vm && LeakShieldPresenter::verifyEnabled(vm->connectionState(), vm->isCheckingLeak());
}

bool LeakShieldTabPresenter::isChecking() const
{
    return viewModel() && viewModel()->isCheckingLeak();
}

QString LeakShieldTabPresenter::explanation() const
{
    return LeakShieldPresenter::exitCheckExplanation(language());
}

QString LeakShieldTabPresenter::portsTitle() const
{
    return PortsCardPresenter::texts(language()).title;
}

QString LeakShieldTabPresenter::portsSymbol()
{
    return PortsCardPresenter::texts(TaviLanguage::en).titleSymbol;
}

QString LeakShieldTabPresenter::portsSaveButton() const
{
    return PortsCardPresenter::texts(language()).saveButton;
}

QString LeakShieldTabPresenter::portsSaveSymbol()
{
    return PortsCardPresenter::texts(TaviLanguage::en).saveSymbol;
}

// fieldLabel takes no language, so the labels are built the same way every time and this getter is
// static.
QStringList LeakShieldTabPresenter::fieldLabels()
{
    QStringList labels;
    for (const PortsCardPresenter::PortField field : PortsCardPresenter::portFields)
        labels << PortsCardPresenter::fieldLabel(field);
    return labels;
}

QString LeakShieldTabPresenter::profilesTitle() const
{
    return ProfilesCardPresenter::texts(language()).title;
}

QString LeakShieldTabPresenter::profilesSymbol()
{
    return ProfilesCardPresenter::texts(TaviLanguage::en).titleSymbol;
}

QString LeakShieldTabPresenter::copyButton() const
{
    return ProfilesCardPresenter::texts(language()).copyButton;
}

QString LeakShieldTabPresenter::copySymbol()
{
    return ProfilesCardPresenter::texts(TaviLanguage::en).copySymbol;
}

void LeakShieldTabPresenter::setSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    // flipSwitch picks the view-model setter by the row id; the keys are made with switchId for
    // each ShieldSwitch.
    flipSwitch(id, on,
               {{LeakShieldPresenter::switchId(ShieldSwitch::systemProxy), &VM::toggleSystemSOCKSProxy},
                {LeakShieldPresenter::switchId(ShieldSwitch::httpBridge), &VM::setHTTPBridgeEnabled},
                {LeakShieldPresenter::switchId(ShieldSwitch::autoEnableSystemSOCKS), &VM::setAutoEnableSystemSOCKS},
                {LeakShieldPresenter::switchId(ShieldSwitch::killSwitchAlert), &VM::setKillSwitchAlertEnabled}});
}

void LeakShieldTabPresenter::verify()
{
    // The same rule as the button's enabled state guards the call, and it also makes sure
    // viewModel() is not null before it is used.
    if (verifyEnabled())
        viewModel()->runLeakCheck(false);
}

void LeakShieldTabPresenter::copyExitIP()
{
    const TorStudioViewModel *vm = viewModel();
    // Nothing is copied before a leak check has produced a result.
    if (vm && vm->leakCheckResult())
        copyToClipboard(LeakShieldPresenter::copyExitIPRequest(vm->leakCheckResult()->exitIP()));
}

void LeakShieldTabPresenter::copyProfile(const QString &id)
{
    const TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // The rows are built again from the current settings because the maps in m_profiles hold no
    // copy text; an unknown id copies nothing.
    for (const ProfilesCardPresenter::ProfileRow &row : ProfilesCardPresenter::rows(vm->settings(), language())) {
        if (row.id == id) {
            copyToClipboard(row.copy);
            return;
        }
    }
}
