#pragma once

#include "TaviKit/Design/TitleBar/TaviUnifiedTitlebarMetrics.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// The title-bar metrics of one window for the views inside it. It watches the
// window's state and size and republishes the metrics only when a field
// changed, so an unchanged report redraws nothing. In QML:
//   TaviTitlebarMetricsStore { id: titlebar; window: Window.window }
class TaviTitlebarMetricsStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(qreal fullscreenLeading READ fullscreenLeading WRITE setFullscreenLeading NOTIFY configurationChanged)
    Q_PROPERTY(qreal trafficLightGap READ trafficLightGap WRITE setTrafficLightGap NOTIFY configurationChanged)
    Q_PROPERTY(qreal leadingClearance READ leadingClearance NOTIFY metricsChanged)
    Q_PROPERTY(qreal trafficLightCenterY READ trafficLightCenterY NOTIFY metricsChanged)
    Q_PROPERTY(qreal trafficLightBottomY READ trafficLightBottomY NOTIFY metricsChanged)
    Q_PROPERTY(qreal sidebarTopClearance READ sidebarTopClearance NOTIFY metricsChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY metricsChanged)
    Q_PROPERTY(qreal standardHeight READ standardHeight CONSTANT)

public:
    // A header row runs along the top band, or a sidebar runs up to the top edge.
    enum Mode { UnifiedHeader, FullHeightSidebar };
    Q_ENUM(Mode)

    explicit TaviTitlebarMetricsStore(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    qreal fullscreenLeading() const { return m_fullscreenLeading; }
    void setFullscreenLeading(qreal value);
    qreal trafficLightGap() const { return m_trafficLightGap; }
    void setTrafficLightGap(qreal value);

    const TaviUnifiedTitlebarMetrics &metrics() const { return m_metrics; }
    qreal leadingClearance() const { return m_metrics.leadingClearance; }
    qreal trafficLightCenterY() const { return m_metrics.trafficLightCenterY; }
    qreal trafficLightBottomY() const { return m_metrics.trafficLightBottomY; }
    qreal sidebarTopClearance() const { return m_metrics.sidebarTopClearance; }
    bool isFullScreen() const { return m_metrics.isFullScreen; }
    static qreal standardHeight() { return TaviUnifiedTitlebarMetrics::standardHeight; }

    // Measures the window again and publishes the result when it differs.
    Q_INVOKABLE void reportCurrentMetrics();

Q_SIGNALS:
    void windowChanged();
    void modeChanged();
    void configurationChanged();
    void metricsChanged();

private:
    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    Mode m_mode = UnifiedHeader;
    qreal m_fullscreenLeading = TaviUnifiedTitlebarMetrics::fullscreenLeadingMargin;
    qreal m_trafficLightGap = TaviUnifiedTitlebarMetrics::trafficLightGap;
    TaviUnifiedTitlebarMetrics m_metrics;
};
