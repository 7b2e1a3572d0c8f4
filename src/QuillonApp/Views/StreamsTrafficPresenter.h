#pragma once

#include "QuillonApp/Views/StudioViewPresenter.h"
#include "QuillonApp/Views/StreamsListModel.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The streams and traffic tab as QML reads it: the texts of StreamsTrafficTab for the view
// model's traffic, streams and language, and the stream rows as a list model. In
// StreamsAndTrafficView.qml:
//     StreamsTrafficPresenter { id: presenter; viewModel: root.viewModel }
class StreamsTrafficPresenter : public StudioViewPresenter
{
    Q_OBJECT
    QML_ELEMENT

    // {speedCards [download, upload, streams: {title, symbol, rateText, totalText}], graphTitle,
    // graphSymbol, downloadLegend, uploadLegend, streamsTitle, streamsSymbol, countText,
    // showsEmptyText, emptyText}
    Q_PROPERTY(QVariantMap tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(StreamsListModel *streams READ streams CONSTANT)

public:
    explicit StreamsTrafficPresenter(QObject *parent = nullptr);

    QVariantMap tab() const { return m_tab; }
    StreamsListModel *streams() const { return m_streams; }

Q_SIGNALS:
    void tabChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    StreamsListModel *m_streams;
    QVariantMap m_tab;
};
