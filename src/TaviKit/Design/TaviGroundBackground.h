#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The palette-tinted ground behind every screen: the palette's three ground stops
// from the top-left to the bottom-right corner, lit by a soft white glow centred
// on the top-left corner. Fill the window with it (anchors.fill: parent).
//
// Both gradients are smooth, so the ground is painted into a texture an eighth of its size
// and drawn scaled up with linear filtering: a window-sized texture would hold megabytes (two
// copies on the software scene graph) for what a few kilobytes show just as well.
class TaviGroundBackground : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // A palette raw value ("deepCobalt"); an unknown name paints deepCobalt.
    Q_PROPERTY(QString productPalette READ productPalette WRITE setProductPalette NOTIFY productPaletteChanged)

public:
    explicit TaviGroundBackground(QQuickItem *parent = nullptr);

    QString productPalette() const { return m_palette; }
    void setProductPalette(const QString &palette);

    void paint(QPainter *painter) override;

    // How many item pixels, across and down, one texture pixel covers.
    static constexpr int textureScale = 8;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void productPaletteChanged();

private:
    QString m_palette = QStringLiteral("deepCobalt");
};
