/*
 * Keeps a MainStudioHeader and a version-badge model in step with the attached view model for QML.
 * Connection-state and tab changes rebuild only the header. A language change also replaces the
 * badge, which is given the language when it is constructed. rebuild always emits headerChanged,
 * but emits tabsChanged only when the new tab list compares unequal to the old one.
 */
#include "QuillonApp/Views/MainStudioViewBackend.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviAppVersion.h"

MainStudioViewBackend::MainStudioViewBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    // Before any view model is attached the header uses a default connection state with Circuit
    // Map selected.
    rebuild();
}

MainStudioViewBackend::~MainStudioViewBackend() = default;

void MainStudioViewBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::connectionStateChanged, &VM::selectedTabChanged}, [this] { rebuild(); });
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
}

void MainStudioViewBackend::rebuildAll()
{
    rebuild();
    rebuildVersionBadge();
}

void MainStudioViewBackend::rebuild()
{
    const TorStudioViewModel *vm = viewModel();
    const TorConnectionState state = vm ? vm->connectionState() : TorConnectionState();
    const TorStudioTab tab = vm ? vm->selectedTab() : TorStudioTab(TorStudioTab::circuitMap);
    MainStudioHeader header = MainStudioHeader::build(state, tab, language());
    // Compared before the move, because afterwards m_header already holds the new tabs.
    const bool tabsDiffer = header.tabs != m_header.tabs;
    m_header = std::move(header);
    Q_EMIT headerChanged();
    if (tabsDiffer)
        Q_EMIT tabsChanged();
}

void MainStudioViewBackend::rebuildVersionBadge()
{
    TaviVersionBadgeButtonModel *badge = nullptr;
    // Without a view model the badge becomes null.
    if (const TorStudioViewModel *vm = viewModel()) {
        // No logger: the badge shows the application's shared "Quillon" log.
        const TaviAppVersion version =
            TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));
        // The badge is parented to this backend, so it does not outlive it.
        badge = new TaviVersionBadgeButtonModel(QStringLiteral("Quillon"), version, nullptr, QStringLiteral("deepCobalt"),
                                                vm->language(), /*showBuild*/ false, /*showFeedbackButton*/ true, this);
    }
    replace(m_versionBadge, badge, this, &MainStudioViewBackend::versionBadgeChanged);
}
