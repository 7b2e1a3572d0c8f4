/*
 * Gives QML the same header and version badge as a plain QObject that manages its own view-model
 * pointer and connections. setViewModel drops every old connection and follows connection state,
 * tab and language, then rebuilds both at once. Without a view model it falls back to a default
 * connection state, the Circuit Map tab and TaviLanguage::current(). Tabs and the main action are
 * handed to QML as QVariant maps and strings.
 */
#include "QuillonApp/Views/MainStudioViewPresenter.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviAppVersion.h"

#include <QVariantMap>

MainStudioViewPresenter::MainStudioViewPresenter(QObject *parent)
    : QObject(parent)
{
    rebuild();
}

MainStudioViewPresenter::~MainStudioViewPresenter() = default;

void MainStudioViewPresenter::setViewModel(TorStudioViewModel *viewModel)
{
    // Setting the same model again returns early, so no duplicate connections are made.
    if (m_viewModel == viewModel)
        return;
    // Old connections go first so that a replaced view model no longer triggers rebuilds here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_viewModel = viewModel;
    if (viewModel) {
        m_connections << connect(viewModel, &TorStudioViewModel::connectionStateChanged, this,
                                 &MainStudioViewPresenter::rebuild);
        m_connections << connect(viewModel, &TorStudioViewModel::selectedTabChanged, this,
                                 &MainStudioViewPresenter::rebuild);
        // The badge is rebuilt as well because it is created with a fixed language.
        m_connections << connect(viewModel, &TorStudioViewModel::languageChanged, this, [this] {
            rebuild();
            rebuildVersionBadge();
        });
    }
    Q_EMIT viewModelChanged();
    // Rebuilt right away so the header matches the new model, or the fallback when it is null,
    // without waiting for a signal.
    rebuild();
    rebuildVersionBadge();
}

QVariantList MainStudioViewPresenter::tabs() const
{
    QVariantList list;
    for (const MainStudioHeader::Tab &tab : m_header.tabs) {
        // The tab is passed as its raw value, e.g. "circuitMap", the form the view model's
        // selectedTab takes.
        list << QVariantMap{{QStringLiteral("tab"), tab.tab.toRaw()},
                            {QStringLiteral("title"), tab.title},
                            {QStringLiteral("symbol"), tab.symbol},
                            {QStringLiteral("selected"), tab.selected}};
    }
    return list;
}

QString MainStudioViewPresenter::mainAction() const
{
    // Any action other than disconnect is reported as "connect".
    return m_header.mainAction == MainStudioHeader::MainAction::disconnect ? QStringLiteral("disconnect")
                                                                           : QStringLiteral("connect");
}

void MainStudioViewPresenter::rebuild()
{
    const TorConnectionState state = m_viewModel ? m_viewModel->connectionState() : TorConnectionState();
    const TorStudioTab tab = m_viewModel ? m_viewModel->selectedTab() : TorStudioTab(TorStudioTab::circuitMap);
    const TaviLanguage language = m_viewModel ? m_viewModel->language() : TaviLanguage::current();
    MainStudioHeader header = MainStudioHeader::build(state, tab, language);
    // Compared before the move; equal tabs leave tabsChanged silent.
    const bool tabsDiffer = header.tabs != m_header.tabs;
    m_header = std::move(header);
    Q_EMIT headerChanged();
    if (tabsDiffer)
        Q_EMIT tabsChanged();
}

void MainStudioViewPresenter::rebuildVersionBadge()
{
    // The old badge goes once the views have moved to the new one.
    TaviVersionBadgeButtonModel *previous = m_versionBadge;
    // Stays null when no view model is set, so QML then sees no badge.
    m_versionBadge = nullptr;
    if (m_viewModel) {
        // No logger: the badge shows the application's shared "Quillon" log.
        const TaviAppVersion version =
            TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));
        m_versionBadge = new TaviVersionBadgeButtonModel(QStringLiteral("Quillon"), version, nullptr,
                                                         QStringLiteral("deepCobalt"), m_viewModel->language(),
                                                         /*showBuild*/ false, /*showFeedbackButton*/ true, this);
    }
    Q_EMIT versionBadgeChanged();
    // deleteLater, not delete, so anything still handling versionBadgeChanged does not meet a
    // destroyed object.
    if (previous)
        previous->deleteLater();
}
