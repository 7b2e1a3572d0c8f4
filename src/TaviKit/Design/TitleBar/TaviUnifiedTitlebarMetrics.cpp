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

TaviUnifiedTitlebarMetrics TaviUnifiedTitlebarMetrics::calculate(const Measurements &measured)
{
    TaviUnifiedTitlebarMetrics metrics;
    if (measured.isFullScreen) {
        metrics.leadingClearance = measured.fullscreenLeading;
        metrics.trafficLightCenterY = 26;
        metrics.trafficLightBottomY = 0;
        metrics.sidebarTopClearance = measured.fullscreenLeading;
        metrics.isFullScreen = true;
        return metrics;
    }
    metrics.leadingClearance = isPositive(measured.trafficLightMaxX)
        ? std::ceil(measured.trafficLightMaxX + measured.gap)
        : fallbackLeadingClearance;
    metrics.trafficLightCenterY = isPositive(measured.trafficLightCenterY) ? measured.trafficLightCenterY : 26;
    metrics.trafficLightBottomY = isPositive(measured.trafficLightBottomY) ? measured.trafficLightBottomY : 23;
    metrics.sidebarTopClearance = std::ceil(metrics.trafficLightBottomY + measured.sidebarVerticalGap);
    metrics.isFullScreen = false;
    return metrics;
}

TaviUnifiedTitlebarMetrics TaviUnifiedTitlebarMetrics::measure(const QWindow *window, qreal fullscreenLeading,
                                                               qreal gap)
{
    const bool fullScreen = window && window->windowStates().testFlag(Qt::WindowFullScreen);
    return calculate({.isFullScreen = fullScreen, .fullscreenLeading = fullscreenLeading, .gap = gap});
}
