/*
 * Holds the view-model link that every view backend shares: setViewModel swaps connections and
 * rebuilds, and the helpers route switch flips and copies to the view model, each doing nothing
 * while there is none.
 */
#include "QuillonApp/Views/Common/StudioViewBackend.h"

StudioViewBackend::StudioViewBackend(QObject *parent)
    : QObject(parent)
{
}

void StudioViewBackend::setViewModel(TorStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // Old connections go first, so signals of the previous view model no longer trigger rebuilds.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_viewModel = viewModel;
    if (viewModel)
        attach(*viewModel);
    // Runs even when the view model became null, so every part falls back to its built-in values.
    rebuildAll();
    Q_EMIT viewModelChanged();
}

void StudioViewBackend::follow(TorStudioViewModel &viewModel, std::initializer_list<ViewModelSignal> sources,
                                 const std::function<void()> &rebuild)
{
    for (ViewModelSignal source : sources)
        m_connections << QObject::connect(&viewModel, source, this, rebuild);
}

TaviLanguage StudioViewBackend::language() const
{
    return m_viewModel ? m_viewModel->language() : TaviLanguage::current();
}

void StudioViewBackend::flipSwitch(const QString &id, bool on,
                                     std::initializer_list<std::pair<QString, SwitchAction>> actions)
{
    if (!m_viewModel)
        return;
    // The first pair whose id matches wins, and its member action is called on the view model with
    // `on`.
    for (const auto &[switchId, action] : actions) {
        if (switchId == id) {
            (m_viewModel->*action)(on);
            return;
        }
    }
}

void StudioViewBackend::copyToClipboard(const StudioClipboardRequest &request)
{
    if (m_viewModel)
        m_viewModel->copyToClipboard(request.text, request.labelEN, request.labelTR);
}
