/*
 * Binds a presenter to at most one view model at a time: setViewModel cuts every connection made
 * for the old one, lets the subclass follow the new one, rebuilds all parts and signals the
 * change.
 */
#include "QuillonApp/Views/CircuitViewsPresenter.h"

CircuitViewsPresenter::CircuitViewsPresenter(QObject *parent)
    : QObject(parent)
{
}

void CircuitViewsPresenter::setViewModel(TorStudioViewModel *viewModel)
{
    // Setting the same view model again keeps its connections and skips the rebuild.
    if (m_viewModel == viewModel)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_viewModel = viewModel;
    if (viewModel)
        attach(*viewModel);
    rebuildAll();
    Q_EMIT viewModelChanged();
}

void CircuitViewsPresenter::follow(TorStudioViewModel &viewModel, std::initializer_list<ViewModelSignal> sources,
                                   const std::function<void()> &rebuild)
{
    for (ViewModelSignal source : sources)
        m_connections << QObject::connect(&viewModel, source, this, rebuild);
}

bool CircuitViewsPresenter::store(QVariantMap &slot, const QVariantMap &value)
{
    if (slot == value)
        return false;
    slot = value;
    return true;
}
