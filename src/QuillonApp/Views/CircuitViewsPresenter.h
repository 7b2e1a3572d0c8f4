#pragma once

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The common part of the circuit map, streams and popover presenters: a `viewModel` that QML
// hands over, and parts that are rebuilt from it whenever one of the view-model signals they
// follow fires. A part is published only when its value changed, so a poll that moved nothing
// redraws nothing.
class CircuitViewsPresenter : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(TorStudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

public:
    TorStudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TorStudioViewModel *viewModel);

Q_SIGNALS:
    void viewModelChanged();

protected:
    using ViewModelSignal = void (TorStudioViewModel::*)();

    explicit CircuitViewsPresenter(QObject *parent = nullptr);

    // Called with the new view model (never null): follow() every part there.
    virtual void attach(TorStudioViewModel &viewModel) = 0;
    // Rebuilds every part (also without a view model: built-in values).
    virtual void rebuildAll() = 0;

    // Runs `rebuild` whenever one of `sources` of `viewModel` fires.
    void follow(TorStudioViewModel &viewModel, std::initializer_list<ViewModelSignal> sources,
                const std::function<void()> &rebuild);

    // Puts `value` into `slot`; true when it differs from what was there.
    static bool store(QVariantMap &slot, const QVariantMap &value);

private:
    QPointer<TorStudioViewModel> m_viewModel;
    QList<QMetaObject::Connection> m_connections;
};
