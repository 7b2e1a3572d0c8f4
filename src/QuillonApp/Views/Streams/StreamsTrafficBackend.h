#pragma once

#include "QuillonApp/Presenters/StreamsTrafficTab.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"
#include "QuillonApp/Views/Streams/StreamsListModel.h"

#include <QtQml/qqmlregistration.h>

// The streams and traffic tab as QML reads it: the texts of StreamsTrafficTab for the view
// model's traffic, streams and language, and the stream rows as a list model. In
// StreamsAndTrafficView.qml:
//     StreamsTrafficBackend { id: backend; viewModel: root.viewModel }
class StreamsTrafficBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    // The tab's texts; its rows are `streams`.
    Q_PROPERTY(StreamsTrafficTab tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(StreamsListModel *streams READ streams CONSTANT)

public:
    explicit StreamsTrafficBackend(QObject *parent = nullptr);

    StreamsTrafficTab tab() const { return m_tab; }
    StreamsListModel *streams() const { return m_streams; }

Q_SIGNALS:
    void tabChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    StreamsListModel *m_streams;
    StreamsTrafficTab m_tab;
};
