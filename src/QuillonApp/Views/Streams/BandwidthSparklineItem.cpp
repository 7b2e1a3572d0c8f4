/*
 * Paints the traffic-history sparkline as a Qt Quick item. It follows the view model's
 * trafficHistory and keeps the samples. On each paint it asks computeSparkline for grid lines, a
 * download area, and download and upload curves fitted to the item's current size. Repaints are
 * requested only when a color, the size or the computed graph changes. Drawing happens in paint
 * through QPainter paths.
 */
#include "QuillonApp/Views/Streams/BandwidthSparklineItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

// Joins the points in order with straight segments; an empty list gives an empty path, and a
// single point gives only a move.
QPainterPath pathThrough(const QList<BandwidthSparkline::Point> &points)
{
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF point(points.at(i).x, points.at(i).y);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

QPen linePen(const QColor &color, double width)
{
    // Round caps and joins soften the line's ends and its sharp spikes.
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(BandwidthSparkline::miterLimit);
    return pen;
}

} // namespace

BandwidthSparklineItem::BandwidthSparklineItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Not opaque, so whatever lies behind the item shows through around the graph.
    setOpaquePainting(false);
}

void BandwidthSparklineItem::setViewModel(TorStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // The old model's history connection is dropped before switching.
    QObject::disconnect(m_historyConnection);
    m_viewModel = viewModel;
    // Setting null only disconnects; the previous samples are kept and still drawn.
    if (viewModel) {
        m_historyConnection = connect(viewModel, &TorStudioViewModel::trafficHistoryChanged, this,
                                      [this] { setSamples(m_viewModel->trafficHistory()); });
        setSamples(viewModel->trafficHistory());
    }
    Q_EMIT viewModelChanged();
}

void BandwidthSparklineItem::setDownloadColor(const QColor &color)
{
    if (m_downloadColor == color)
        return;
    m_downloadColor = color;
    update();
    Q_EMIT downloadColorChanged();
}

void BandwidthSparklineItem::setUploadColor(const QColor &color)
{
    if (m_uploadColor == color)
        return;
    m_uploadColor = color;
    update();
    Q_EMIT uploadColorChanged();
}

void BandwidthSparklineItem::setSamples(const QList<TorTrafficSnapshot> &samples)
{
    // A new sample that draws the same graph (an idle connection's zeros once the history is
    // full) repaints nothing.
    const bool sameGraph = computeSparkline(samples, width(), height()) == geometry();
    m_samples = samples;
    if (!sameGraph)
        update();
    // samplesChanged is emitted even when nothing is repainted.
    Q_EMIT samplesChanged();
}

void BandwidthSparklineItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move that keeps the size does not repaint.
    if (newGeometry.size() != oldGeometry.size())
        update(); // the graph is laid out for the size
}

BandwidthSparkline BandwidthSparklineItem::geometry() const
{
    return computeSparkline(m_samples, width(), height());
}

void BandwidthSparklineItem::paint(QPainter *painter)
{
    // Recomputed on every paint; setSamples compares against this same computation.
    const BandwidthSparkline graph = geometry();
    painter->setRenderHint(QPainter::Antialiasing, true);

    QColor gridColor(Qt::white);
    // The grid is always white at a fixed opacity, whatever the line colors are.
    gridColor.setAlphaF(float(BandwidthSparkline::gridOpacity));
    painter->setPen(QPen(gridColor, BandwidthSparkline::gridLineWidth));
    for (const BandwidthSparkline::Line &line : graph.gridLines)
        painter->drawLine(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y));

    // With no download curve only the grid is drawn, and the upload curve is skipped as well.
    if (graph.downloadCurve.isEmpty())
        return;

    QPainterPath area = pathThrough(graph.downloadArea);
    // Closing joins the last area point back to the first, so the region can be filled.
    area.closeSubpath();
    area.setFillRule(Qt::WindingFill);
    QColor areaColor = m_downloadColor;
    // The area's alpha is scaled by the download color's own alpha, so a half-transparent color
    // gives half the usual area opacity.
    areaColor.setAlphaF(float(BandwidthSparkline::areaOpacity * m_downloadColor.alphaF()));
    painter->fillPath(area, areaColor);

    // No brush, so drawPath only strokes the curves and does not fill them.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(linePen(m_downloadColor, BandwidthSparkline::downloadLineWidth));
    painter->drawPath(pathThrough(graph.downloadCurve));
    painter->setPen(linePen(m_uploadColor, BandwidthSparkline::uploadLineWidth));
    // The upload curve is drawn last, on top of the download curve.
    painter->drawPath(pathThrough(graph.uploadCurve));
}
