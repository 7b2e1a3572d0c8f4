#pragma once

#include <QList>
#include <QPointF>
#include <QQmlProperty>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>

// Lays its visible children out left to right at their implicit sizes and wraps
// to a new line when the next child does not fit. A child that is first on its
// line is never wrapped, however wide. The item's implicit width is its widest
// single line; its implicit height follows its width. Under layout mirroring
// (LayoutMirroring, as a right-to-left host sets it) the lines run from the
// right edge leftwards.
class TaviFlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    static constexpr qreal openWidth = std::numeric_limits<qreal>::infinity();

    explicit TaviFlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);

    // The size the children need within `proposedWidth` (openWidth: no limit).
    // No overflow is allowed when measuring.
    static QSizeF measure(const QList<QSizeF> &sizes, qreal proposedWidth, qreal spacing, qreal lineSpacing);
    // Top-left corner of every child within `bounds`; half a point of overflow is
    // allowed before a child wraps. Right to left, each line starts at the right edge.
    static QList<QPointF> place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal lineSpacing,
                                Qt::LayoutDirection direction = Qt::LeftToRight);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private Q_SLOTS:
    void relayout() { polish(); }

private:
    bool isMirrored() const;
    QList<QQuickItem *> laidOutChildren() const;
    static QSizeF idealSize(const QQuickItem *child);

    qreal m_spacing = 8;
    qreal m_lineSpacing = 8;
    // The item's LayoutMirroring.enabled, which reads whether its layout is mirrored now
    // (set on it or inherited); invalid for an item made outside QML.
    QQmlProperty m_mirroring;
};
