/*
 * Rebuilds the whole streams and traffic tab whenever one of six view-model signals fires.
 * StreamsTrafficTab::build makes the tab, its rows go to the list model, and the rest is stored as
 * the tab property.
 */
#include "QuillonApp/Views/Streams/StreamsTrafficBackend.h"

#include <utility>

StreamsTrafficBackend::StreamsTrafficBackend(QObject *parent)
    : StudioViewBackend(parent)
    , m_streams(new StreamsListModel(this))
{
    // Builds from default inputs at first, so the tab and the list exist before a view model is
    // attached.
    rebuildAll();
}

void StreamsTrafficBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::connectionStateChanged, &VM::trafficSnapshotChanged, &VM::streamsChanged,
                &VM::httpBridgeActiveConnectionsChanged, &VM::httpBridgeTotalConnectionsChanged, &VM::languageChanged},
           [this] { rebuildAll(); });
}

void StreamsTrafficBackend::rebuildAll()
{
    StreamsTrafficTab::Inputs in;
    if (const TorStudioViewModel *vm = viewModel()) {
        in.state = vm->connectionState();
        in.traffic = vm->trafficSnapshot();
        in.streams = vm->streams();
        in.httpBridgeActiveConnections = vm->httpBridgeActiveConnections();
        in.httpBridgeTotalConnections = vm->httpBridgeTotalConnections();
        in.language = vm->language();
    }
    StreamsTrafficTab tab = StreamsTrafficTab::build(in);
    // The rows are moved out of the tab, so m_tab holds only texts. The list also updates before
    // tabChanged fires.
    m_streams->setRows(std::exchange(tab.rows, {}));
    if (store(m_tab, tab))
        Q_EMIT tabChanged();
}
