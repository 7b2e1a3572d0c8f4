/*
 * Computes title-bar clearances from measured window-button positions. calculate either returns
 * fixed full-screen values or derives the leading and sidebar clearances from the measurements,
 * using a fallback for any measurement that is not positive. measure passes zeros, so only the
 * full-screen flag and the given margins affect its result.
 */
#include "TaviKit/Design/TitleBar/TaviUnifiedTitlebarMetrics.h"

#include <QWindow>

#include <cmath>

namespace {

// NaN compares false, so it counts as not above zero.
bool isPositive(qreal value)
{
    return value > 0;
}

} // namespace

TaviUnifiedTitlebarMetrics TaviUnifiedTitlebarMetrics::calculate(qreal trafficLightMaxX, qreal trafficLightCenterY,
                                                                 qreal trafficLightBottomY, bool isFullScreen,
                                                                 qreal fullscreenLeading, qreal gap,
                                                                 qreal sidebarVerticalGap)
{
    TaviUnifiedTitlebarMetrics metrics;
    if (isFullScreen) {
        metrics.leadingClearance = fullscreenLeading;
        // In full screen the bottom is 0, and the leading margin serves as both the leading and
        // the sidebar clearance.
        metrics.trafficLightCenterY = 26;
        metrics.trafficLightBottomY = 0;
        metrics.sidebarTopClearance = fullscreenLeading;
        metrics.isFullScreen = true;
        return metrics;
    }
    // Rounded up: a button edge at 70.2 with a gap of 14 gives 85, while a zero or NaN edge gives
    // 93.
    metrics.leadingClearance = isPositive(trafficLightMaxX) ? std::ceil(trafficLightMaxX + gap)
                                                            : fallbackLeadingClearance;
    metrics.trafficLightCenterY = isPositive(trafficLightCenterY) ? trafficLightCenterY : 26;
    // With the fallback bottom of 23 and the default vertical gap of 14, sidebarTopClearance comes
    // out at 37.
    metrics.trafficLightBottomY = isPositive(trafficLightBottomY) ? trafficLightBottomY : 23;
    metrics.sidebarTopClearance = std::ceil(metrics.trafficLightBottomY + sidebarVerticalGap);
    metrics.isFullScreen = false;
    return metrics;
}

TaviUnifiedTitlebarMetrics TaviUnifiedTitlebarMetrics::measure(const QWindow *window, qreal fullscreenLeading,
                                                               qreal gap)
{
    // A null window counts as not full screen.
    const bool fullScreen = window && window->windowStates().testFlag(Qt::WindowFullScreen);
    return calculate(0, 0, 0, fullScreen, fullscreenLeading, gap, sidebarTrafficLightVerticalGap);
}
