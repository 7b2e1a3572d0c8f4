/*
 * Keeps one window's title-bar metrics current for QML. setWindow swaps the signal connections it
 * owns, so only the current window triggers reportCurrentMetrics. The two configuration setters
 * and the window's state and size changes all lead into that one method, which measures again and
 * emits metricsChanged only on a real difference. mode is stored and signalled but does not enter
 * the measurement.
 */
#include "TaviKit/Design/TitleBar/TaviTitlebarMetricsStore.h"

TaviTitlebarMetricsStore::TaviTitlebarMetricsStore(QObject *parent)
    : QObject(parent)
{
}

void TaviTitlebarMetricsStore::setWindow(QWindow *window)
{
    // Setting the same window again still re-measures, so QML can use it to force a refresh.
    if (m_window == window) {
        reportCurrentMetrics();
        return;
    }
    // Only the tracked window connections are dropped; any other connections to this object
    // survive.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_window = window;
    if (window) {
        m_connections << connect(window, &QWindow::windowStateChanged, this,
                                 &TaviTitlebarMetricsStore::reportCurrentMetrics);
        m_connections << connect(window, &QWindow::widthChanged, this,
                                 &TaviTitlebarMetricsStore::reportCurrentMetrics);
        m_connections << connect(window, &QWindow::heightChanged, this,
                                 &TaviTitlebarMetricsStore::reportCurrentMetrics);
    }
    Q_EMIT windowChanged();
    reportCurrentMetrics();
}

void TaviTitlebarMetricsStore::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void TaviTitlebarMetricsStore::setFullscreenLeading(qreal value)
{
    if (qFuzzyCompare(m_fullscreenLeading, value))
        return;
    m_fullscreenLeading = value;
    Q_EMIT configurationChanged();
    reportCurrentMetrics();
}

void TaviTitlebarMetricsStore::setTrafficLightGap(qreal value)
{
    if (qFuzzyCompare(m_trafficLightGap, value))
        return;
    m_trafficLightGap = value;
    Q_EMIT configurationChanged();
    reportCurrentMetrics();
}

void TaviTitlebarMetricsStore::reportCurrentMetrics()
{
    // Without a window, the previously published metrics stay unchanged.
    if (!m_window)
        return;
    const TaviUnifiedTitlebarMetrics measured =
        TaviUnifiedTitlebarMetrics::measure(m_window, m_fullscreenLeading, m_trafficLightGap);
    // Compares field by field through the defaulted operator==, so an identical measurement emits
    // nothing.
    if (measured == m_metrics)
        return;
    m_metrics = measured;
    Q_EMIT metricsChanged();
}
