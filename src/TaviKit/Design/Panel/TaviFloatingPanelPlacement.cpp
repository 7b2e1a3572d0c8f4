/*
 * Computes where a floating panel's top-left corner goes from plain screen rectangles, and reads
 * those rectangles from the running application.
 */
#include "TaviKit/Design/Panel/TaviFloatingPanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace TaviFloatingPanelPlacement {

std::optional<QPointF> topLeft(const QSizeF &size, const std::optional<QRectF> &anchor, bool centered,
                               const QList<Screen> &screens, int primaryIndex, const QPointF &pointer)
{
    if (anchor)
        return QPointF(anchor->left(), anchor->bottom() - size.height());
    if (!centered || screens.isEmpty())
        return std::nullopt;
    const Screen *chosen = nullptr;
    for (const Screen &screen : screens) {
        if (screen.geometry.contains(pointer)) {
            chosen = &screen;
            break;
        }
    }
    if (!chosen)
        chosen = primaryIndex >= 0 && primaryIndex < screens.size() ? &screens.at(primaryIndex) : &screens.first();
    const QRectF &area = chosen->available;
    // Distance of the panel's lower edge above the area's bottom.
    const qreal lift = std::max(area.height() / 2 - size.height() / 2 + 40, qreal(24));
    return QPointF(area.center().x() - size.width() / 2, area.bottom() - lift - size.height());
}

QList<Screen> applicationScreens(int *primaryIndex)
{
    QList<Screen> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *screen : all)
        screens.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    if (primaryIndex)
        *primaryIndex = int(all.indexOf(QGuiApplication::primaryScreen()));
    return screens;
}

} // namespace TaviFloatingPanelPlacement
