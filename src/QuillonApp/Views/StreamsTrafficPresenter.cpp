/*
 * Gives the same rebuild as the streams backend but exposes the tab to QML as a QVariantMap. Each
 * rebuild reads six view-model values, builds StreamsTrafficTab, syncs the stream rows into the
 * list model, and packs the texts and speed cards into string-keyed maps.
 */
#include "QuillonApp/Views/StreamsTrafficPresenter.h"

#include <QVariantList>

StreamsTrafficPresenter::StreamsTrafficPresenter(QObject *parent)
    : StudioViewPresenter(parent)
    , m_streams(new StreamsListModel(this))
{
    // Runs once while unattached, so tab holds every key before QML binds to it.
    rebuildAll();
}

void StreamsTrafficPresenter::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Any of these signals triggers a full rebuild, and each rebuild reads all inputs afresh, so
    // the order in which they arrive does not matter.
    follow(vm, {&VM::connectionStateChanged, &VM::trafficSnapshotChanged, &VM::streamsChanged,
                &VM::httpBridgeActiveConnectionsChanged, &VM::httpBridgeTotalConnectionsChanged, &VM::languageChanged},
           [this] { rebuildAll(); });
}

void StreamsTrafficPresenter::rebuildAll()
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
    const StreamsTrafficTab tab = StreamsTrafficTab::build(in);
    // Rows reach QML only through the list model; the map carries none.
    m_streams->setRows(tab.rows);

    // Each speed card becomes a map with the four keys QML reads, in the order of tab.speedCards.
    QVariantList speedCards;
    for (const StreamsTrafficTab::SpeedCard &card : tab.speedCards) {
        speedCards << QVariantMap{{QStringLiteral("title"), card.title},
                                  {QStringLiteral("symbol"), card.symbol},
                                  {QStringLiteral("rateText"), card.rateText},
                                  {QStringLiteral("totalText"), card.totalText}};
    }
    const QVariantMap map{
        {QStringLiteral("speedCards"), speedCards},
        {QStringLiteral("graphTitle"), tab.graphTitle},
        {QStringLiteral("graphSymbol"), tab.graphSymbol},
        {QStringLiteral("downloadLegend"), tab.downloadLegend},
        {QStringLiteral("uploadLegend"), tab.uploadLegend},
        {QStringLiteral("streamsTitle"), tab.streamsTitle},
        {QStringLiteral("streamsSymbol"), tab.streamsSymbol},
        {QStringLiteral("countText"), tab.countText},
        {QStringLiteral("showsEmptyText"), tab.showsEmptyText},
        {QStringLiteral("emptyText"), tab.emptyText},
    };
    // tabChanged fires only when store returns true.
    if (store(m_tab, map))
        Q_EMIT tabChanged();
}
