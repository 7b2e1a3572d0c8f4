#include "QuillonApp/Views/LeakShieldTabPresenter.h"

#include "QuillonApp/Presenters/LeakShieldPresenter.h"
#include "QuillonApp/Presenters/PortsCardPresenter.h"
#include "QuillonApp/Presenters/ProfilesCardPresenter.h"

using LeakShieldPresenter::ShieldSwitch;

LeakShieldTabPresenter::LeakShieldTabPresenter(QObject *parent)
    : QObject(parent)
{
    rebuildAll();
}

void LeakShieldTabPresenter::setViewModel(TorStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_viewModel = viewModel;
    if (viewModel) {
        using VM = TorStudioViewModel;
        m_connections << connect(viewModel, &VM::languageChanged, this, [this] {
            rebuildAll();
            Q_EMIT textsChanged();
        });
        for (auto signal : {&VM::settingsChanged, &VM::connectionStateChanged, &VM::appliedPortsChanged}) {
            m_connections << connect(viewModel, signal, this, [this] {
                rebuildSwitchRows();
                rebuildReconnectNote();
                rebuildProfiles();
            });
        }
        for (auto signal : {&VM::isSystemSOCKSActiveChanged, &VM::activeNetworkServiceNameChanged})
            m_connections << connect(viewModel, signal, this, &LeakShieldTabPresenter::rebuildSwitchRows);
        for (auto signal : {&VM::connectionStateChanged, &VM::isCheckingLeakChanged})
            m_connections << connect(viewModel, signal, this, &LeakShieldTabPresenter::verifyChanged);
        m_connections << connect(viewModel, &VM::leakCheckResultChanged, this, &LeakShieldTabPresenter::rebuildVerdict);
    }
    rebuildAll();
    Q_EMIT viewModelChanged();
    Q_EMIT textsChanged();
    Q_EMIT verifyChanged();
}

TaviLanguage LeakShieldTabPresenter::language() const
{
    return m_viewModel ? m_viewModel->language() : TaviLanguage::current();
}

void LeakShieldTabPresenter::rebuildAll()
{
    rebuildSwitchRows();
    rebuildVerdict();
    rebuildReconnectNote();
    rebuildProfiles();
}

void LeakShieldTabPresenter::rebuildSwitchRows()
{
    LeakShieldPresenter::ShieldState state;
    if (m_viewModel) {
        state.settings = m_viewModel->settings();
        state.connectionState = m_viewModel->connectionState();
        state.appliedPorts = m_viewModel->appliedPorts();
        state.isSystemSOCKSActive = m_viewModel->isSystemSOCKSActive();
        state.activeNetworkServiceName = m_viewModel->activeNetworkServiceName();
    }
    QVariantList rows;
    for (const LeakShieldPresenter::ShieldSwitchRow &row : LeakShieldPresenter::switchRows(state, language())) {
        rows << QVariantMap{{QStringLiteral("id"), row.id},
                            {QStringLiteral("title"), row.title},
                            {QStringLiteral("subtitle"), row.subtitle},
                            {QStringLiteral("isOn"), row.isOn}};
    }
    if (rows == m_switchRows)
        return;
    m_switchRows = rows;
    Q_EMIT switchRowsChanged();
}

void LeakShieldTabPresenter::rebuildVerdict()
{
    QVariantMap verdict;
    if (m_viewModel && m_viewModel->leakCheckResult()) {
        const LeakShieldPresenter::ExitVerdictRow row =
            LeakShieldPresenter::verdictRow(*m_viewModel->leakCheckResult(), language());
        verdict = {{QStringLiteral("symbol"), row.symbolName},
                   {QStringLiteral("tone"), StudioTones::toRaw(row.tone)},
                   {QStringLiteral("exitIP"), row.exitIP},
                   {QStringLiteral("badge"), row.badge},
                   {QStringLiteral("note"), row.note},
                   {QStringLiteral("copyButton"), row.copyButtonText}};
    }
    if (verdict == m_verdict)
        return;
    m_verdict = verdict;
    Q_EMIT verdictChanged();
}

void LeakShieldTabPresenter::rebuildReconnectNote()
{
    QString note;
    if (m_viewModel) {
        note = PortsCardPresenter::reconnectNote(m_viewModel->connectionState(), m_viewModel->settings(),
                                                 m_viewModel->appliedPorts(), language())
                   .value_or(QString());
    }
    if (note == m_reconnectNote)
        return;
    m_reconnectNote = note;
    Q_EMIT reconnectNoteChanged();
}

void LeakShieldTabPresenter::rebuildProfiles()
{
    QVariantList profiles;
    if (m_viewModel) {
        for (const ProfilesCardPresenter::ProfileRow &row : ProfilesCardPresenter::rows(m_viewModel->settings(), language())) {
            profiles << QVariantMap{{QStringLiteral("id"), row.id},
                                    {QStringLiteral("name"), row.name},
                                    {QStringLiteral("symbol"), row.symbolName},
                                    {QStringLiteral("category"), row.category},
                                    {QStringLiteral("summary"), row.summary},
                                    {QStringLiteral("snippet"), row.snippet}};
        }
    }
    if (profiles == m_profiles)
        return;
    m_profiles = profiles;
    Q_EMIT profilesChanged();
}

QString LeakShieldTabPresenter::controlsTitle() const
{
    return LeakShieldPresenter::texts(language()).controlsTitle;
}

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
    return m_viewModel && LeakShieldPresenter::verifyEnabled(m_viewModel->connectionState(), m_viewModel->isCheckingLeak());
}

bool LeakShieldTabPresenter::isChecking() const
{
    return m_viewModel && m_viewModel->isCheckingLeak();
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
    if (!m_viewModel)
        return;
    if (id == LeakShieldPresenter::switchId(ShieldSwitch::systemProxy))
        m_viewModel->toggleSystemSOCKSProxy(on);
    else if (id == LeakShieldPresenter::switchId(ShieldSwitch::httpBridge))
        m_viewModel->setHTTPBridgeEnabled(on);
    else if (id == LeakShieldPresenter::switchId(ShieldSwitch::autoEnableSystemSOCKS))
        m_viewModel->setAutoEnableSystemSOCKS(on);
    else if (id == LeakShieldPresenter::switchId(ShieldSwitch::killSwitchAlert))
        m_viewModel->setKillSwitchAlertEnabled(on);
}

void LeakShieldTabPresenter::verify()
{
    if (m_viewModel && verifyEnabled())
        m_viewModel->runLeakCheck(false);
}

void LeakShieldTabPresenter::copyExitIP()
{
    if (!m_viewModel || !m_viewModel->leakCheckResult())
        return;
    const StudioClipboardRequest request = LeakShieldPresenter::copyExitIPRequest(m_viewModel->leakCheckResult()->exitIP());
    m_viewModel->copyToClipboard(request.text, request.labelEN, request.labelTR);
}

void LeakShieldTabPresenter::copyProfile(const QString &id)
{
    if (!m_viewModel)
        return;
    for (const ProfilesCardPresenter::ProfileRow &row : ProfilesCardPresenter::rows(m_viewModel->settings(), language())) {
        if (row.id == id) {
            m_viewModel->copyToClipboard(row.copy.text, row.copy.labelEN, row.copy.labelTR);
            return;
        }
    }
}
