#pragma once

#include "QuillonApp/Presenters/StudioClipboardRequest.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <initializer_list>
#include <utility>

// The common part of the Studio window's view backends, the objects a view binds to (the root
// view's header, each tab, the tray popover): a `viewModel` that QML must hand over, and parts
// that the pure presenters (QuillonApp/Presenters) rebuild from it whenever one of the
// view-model signals they follow fires. A part is published only when its value
// changed, so a poll that moved nothing redraws nothing.
class StudioViewBackend : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(TorStudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)

public:
    TorStudioViewModel *viewModel() const { return m_viewModel; }
    // Stops following the old view model, follows the new one, rebuilds every part and then
    // announces the new view model.
    void setViewModel(TorStudioViewModel *viewModel);

Q_SIGNALS:
    void viewModelChanged();

protected:
    using ViewModelSignal = void (TorStudioViewModel::*)();
    using SwitchAction = void (TorStudioViewModel::*)(bool);

    explicit StudioViewBackend(QObject *parent = nullptr);

    // Called with the new view model (never null): follow() every part there.
    virtual void attach(TorStudioViewModel &viewModel) = 0;
    // Rebuilds every part (also without a view model: built-in values).
    virtual void rebuildAll() = 0;

    // Runs `rebuild` whenever one of `sources` of `viewModel` fires.
    void follow(TorStudioViewModel &viewModel, std::initializer_list<ViewModelSignal> sources,
                const std::function<void()> &rebuild);

    // The view model's language; the system's before there is a view model.
    TaviLanguage language() const;

    // The switch `id` was flipped to `on`: calls the action paired with that id. Nothing
    // without a view model or for an id not in `actions`.
    void flipSwitch(const QString &id, bool on, std::initializer_list<std::pair<QString, SwitchAction>> actions);
    // Hands `request` to the view model's clipboard (which shows the toast).
    void copyToClipboard(const StudioClipboardRequest &request);

    // The connection as every card that names the ports in use reads it: state, saved settings,
    // the ports applied at connect and the language. Without a view model `in` keeps its
    // built-in values.
    template<typename Inputs>
    void readConnection(Inputs &in) const
    {
        const TorStudioViewModel *vm = viewModel();
        if (!vm)
            return;
        in.state = vm->connectionState();
        in.settings = vm->settings();
        in.appliedPorts = vm->appliedPorts();
        in.language = vm->language();
    }

    // The connection summary that the hero card and the popover both read: readConnection(),
    // then the traffic rates and the HTTP bridge.
    template<typename Inputs>
    void readConnectionSummary(Inputs &in) const
    {
        readConnection(in);
        const TorStudioViewModel *vm = viewModel();
        if (!vm)
            return;
        in.downloadBytesPerSec = vm->trafficSnapshot().downloadBytesPerSec();
        in.uploadBytesPerSec = vm->trafficSnapshot().uploadBytesPerSec();
        in.isHTTPBridgeRunning = vm->isHTTPBridgeRunning();
    }

    // Puts `value` into `slot`; true when it differs from what was there.
    template<typename T>
    static bool store(T &slot, const T &value)
    {
        if (slot == value)
            return false;
        slot = value;
        return true;
    }

    // Puts `fresh` (or null) into `slot`, announces it with `changed`, and lets the old object
    // go once the views have moved to the new one.
    template<typename T, typename Backend>
    static void replace(T *&slot, T *fresh, Backend *backend, void (Backend::*changed)())
    {
        T *previous = std::exchange(slot, fresh);
        Q_EMIT(backend->*changed)();
        if (previous)
            previous->deleteLater();
    }

private:
    QPointer<TorStudioViewModel> m_viewModel;
    QList<QMetaObject::Connection> m_connections;
};
