#pragma once

#include "QuillonApp/Presenters/BandwidthSparkline.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The bandwidth graph of the streams and traffic tab: paints computeSparkline() of the view
// model's traffic history (or of samples set from C++) for the item's size: three faint grid
// lines, the download curve over its filled area, and the upload line on top.
class BandwidthSparklineItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // Optional: when set, the samples follow its trafficHistory.
    Q_PROPERTY(TorStudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QColor downloadColor READ downloadColor WRITE setDownloadColor NOTIFY downloadColorChanged)
    Q_PROPERTY(QColor uploadColor READ uploadColor WRITE setUploadColor NOTIFY uploadColorChanged)
    Q_PROPERTY(int sampleCount READ sampleCount NOTIFY samplesChanged)

public:
    explicit BandwidthSparklineItem(QQuickItem *parent = nullptr);

    TorStudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TorStudioViewModel *viewModel);
    QColor downloadColor() const { return m_downloadColor; }
    void setDownloadColor(const QColor &color);
    QColor uploadColor() const { return m_uploadColor; }
    void setUploadColor(const QColor &color);

    const QList<TorTrafficSnapshot> &samples() const { return m_samples; }
    void setSamples(const QList<TorTrafficSnapshot> &samples);
    int sampleCount() const { return int(m_samples.size()); }
    // What paint() draws at the current size.
    BandwidthSparkline geometry() const;

    void paint(QPainter *painter) override;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void viewModelChanged();
    void downloadColorChanged();
    void uploadColorChanged();
    void samplesChanged();

private:
    QPointer<TorStudioViewModel> m_viewModel;
    QMetaObject::Connection m_historyConnection;
    QColor m_downloadColor{92, 196, 255};
    QColor m_uploadColor{62, 230, 168};
    QList<TorTrafficSnapshot> m_samples;
};
