#pragma once

#include <QtGlobal>

class QWindow;

// Where the content of a window's header band must keep clear of the window
// buttons. Distances are in points from the window's leading edge and down
// from its top edge.
struct TaviUnifiedTitlebarMetrics
{
    static constexpr qreal standardHeight = 52;
    static constexpr qreal fallbackLeadingClearance = 93;
    static constexpr qreal fullscreenLeadingMargin = 16;
    static constexpr qreal trafficLightGap = 14;
    static constexpr qreal sidebarTrafficLightVerticalGap = 14;

    qreal leadingClearance = fallbackLeadingClearance;
    qreal trafficLightCenterY = 26;
    qreal trafficLightBottomY = 33;
    qreal sidebarTopClearance = 37;
    bool isFullScreen = false;

    bool operator==(const TaviUnifiedTitlebarMetrics &other) const = default;

    // Where the window buttons were measured, and the spacing kept around them.
    struct Measurements {
        qreal trafficLightMaxX = 0;
        qreal trafficLightCenterY = 0;
        qreal trafficLightBottomY = 0;
        bool isFullScreen = false;
        qreal fullscreenLeading = fullscreenLeadingMargin;
        qreal gap = trafficLightGap;
        qreal sidebarVerticalGap = sidebarTrafficLightVerticalGap;
    };

    // The metrics for buttons measured at these places. A measurement that is
    // not above zero (NaN included) takes its fallback; in full screen the
    // measurements are ignored.
    static TaviUnifiedTitlebarMetrics calculate(const Measurements &measured);

    // The metrics of a window. Our windows keep the desktop's own decorations,
    // so no window buttons lie inside the content: only full screen is read,
    // and every other measurement takes its fallback.
    static TaviUnifiedTitlebarMetrics measure(const QWindow *window,
                                              qreal fullscreenLeading = fullscreenLeadingMargin,
                                              qreal gap = trafficLightGap);
};
