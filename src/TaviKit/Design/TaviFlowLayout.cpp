/*
 * Flow layout for Qt Quick. updatePolish gathers the visible non-Repeater children and their ideal
 * sizes, then runs the static measure to set the implicit size and the static place to compute
 * origins. It then positions and resizes each child. Changes to spacing, a child's implicit size
 * or visibility, the item's own size, the set of children and layout mirroring all call polish(),
 * so the layout reruns once before the next frame.
 */
#include "TaviKit/Design/TaviFlowLayout.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <cmath>

TaviFlowLayout::TaviFlowLayout(QQuickItem *parent) : QQuickItem(parent)
{
    // The layout draws nothing itself; it only positions children.
    setFlag(ItemHasContents, false);
}

void TaviFlowLayout::setSpacing(qreal spacing)
{
    // Equal values return early, so no signal or relayout fires.
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void TaviFlowLayout::setLineSpacing(qreal lineSpacing)
{
    if (lineSpacing == m_lineSpacing)
        return;
    m_lineSpacing = lineSpacing;
    emit lineSpacingChanged();
    polish();
}

QSizeF TaviFlowLayout::measure(const QList<QSizeF> &sizes, qreal proposedWidth, qreal spacing, qreal lineSpacing)
{
    const bool finite = std::isfinite(proposedWidth);
    // With openWidth, maxWidth is infinite and no child ever wraps, so everything stays on one
    // line.
    const qreal maxWidth = finite ? proposedWidth : openWidth;
    qreal x = 0;
    qreal linesHeight = 0;
    qreal lineHeight = 0;
    qreal widest = 0;
    for (const QSizeF &size : sizes) {
        qreal rightEdge = 0;
        // Example with spacing 8 and width 100: widths 40, 50 and 30 give right edges 40 and 98 on
        // line one. The third would end at 136, so it opens line two. A line that is exactly full
        // still fits, and rightEdge leaves out the trailing spacing.
        if (x > 0 && maxWidth < x + size.width()) {
            linesHeight += lineHeight + lineSpacing;
            lineHeight = 0;
            x = 0;
            rightEdge = size.width();
        } else {
            rightEdge = x + size.width();
        }
        widest = std::max(widest, rightEdge);
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    // A finite proposal is returned as the width unchanged; only open measuring reports the widest
    // line, for example 40 + 8 + 50 + 8 + 30 = 136.
    return QSizeF(finite ? maxWidth : widest, linesHeight + lineHeight);
}

QList<QPointF> TaviFlowLayout::place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal lineSpacing,
                                     Qt::LayoutDirection direction)
{
    QList<QPointF> origins;
    origins.reserve(sizes.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal lineHeight = 0;
    for (const QSizeF &size : sizes) {
        // Unlike measure, this allows half a point past the right edge before wrapping.
        if (x > bounds.left() && x + size.width() > bounds.right() + 0.5) {
            y += lineHeight + lineSpacing;
            x = bounds.left();
            lineHeight = 0;
        }
        origins.append(QPointF(x, y));
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    // Example: in bounds from 0 to 100, a child at x 0 that is 40 wide moves to 60.
    if (direction == Qt::RightToLeft) {
        // The same lines, each read from the right edge: a child's left edge is as far from
        // the right edge as it stood from the left one.
        for (qsizetype i = 0; i < origins.size(); ++i)
            origins[i].setX(bounds.left() + bounds.right() - origins[i].x() - sizes[i].width());
    }
    return origins;
}

bool TaviFlowLayout::isMirrored() const
{
    return m_mirroring.isValid() && m_mirroring.read().toBool();
}

QList<QQuickItem *> TaviFlowLayout::laidOutChildren() const
{
    QList<QQuickItem *> children;
    // Invisible children take no space and keep their own position.
    for (QQuickItem *child : childItems()) {
        // A Repeater is an item of its own but only delegates lay out.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            children.append(child);
    }
    return children;
}

QSizeF TaviFlowLayout::idealSize(const QQuickItem *child)
{
    // A zero implicit size falls back to the size the child has now, which this layout itself set
    // on earlier passes.
    const qreal w = child->implicitWidth() > 0 ? child->implicitWidth() : child->width();
    const qreal h = child->implicitHeight() > 0 ? child->implicitHeight() : child->height();
    return QSizeF(w, h);
}

void TaviFlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const QQuickItem *child : children)
        sizes.append(idealSize(child));

    // Implicit width is the widest single line. Implicit height is measured at the actual width,
    // or at the implicit width before any width is set, so the wrapping and the height agree.
    setImplicitWidth(measure(sizes, openWidth, m_spacing, m_lineSpacing).width());
    const qreal availableWidth = width() > 0 ? width() : implicitWidth();
    setImplicitHeight(measure(sizes, availableWidth, m_spacing, m_lineSpacing).height());

    // The height of the bounds does not limit placement; lines run on below it.
    const QList<QPointF> origins = place(sizes, QRectF(0, 0, availableWidth, height()), m_spacing, m_lineSpacing,
                                         isMirrored() ? Qt::RightToLeft : Qt::LeftToRight);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(origins[i]);
        children[i]->setSize(sizes[i]);
    }
}

void TaviFlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    // Qt Quick keeps whether an item's layout is mirrored to itself; its attached
    // LayoutMirroring.enabled reads it and says when it changes.
    if (QQmlContext *context = qmlContext(this)) {
        // The attached LayoutMirroring property resolves only through the item's QML context.
        // Without one, m_mirroring stays invalid and isMirrored() returns false.
        m_mirroring = QQmlProperty(this, QStringLiteral("LayoutMirroring.enabled"), context);
        if (m_mirroring.isValid())
            m_mirroring.connectNotifySignal(this, SLOT(relayout()));
    }
    polish();
}

void TaviFlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange && data.item) {
        QQuickItem *child = data.item;
        // Each added child is watched so that a change in its implicit size or visibility relays
        // out; polish() merges many such calls into one pass.
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && data.item) {
        // Disconnecting every connection from the removed child to this layout drops the three
        // made above.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void TaviFlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone leaves the layout as it is; only a new size relays out.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}
