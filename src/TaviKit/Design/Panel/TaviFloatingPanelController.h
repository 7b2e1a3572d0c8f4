#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

// Shows content in a small frameless tool window that stays above other
// windows: centred on the screen under the pointer or placed at an anchor.
// Escape closes it, and so, when asked, does losing the focus. The window is
// made on the first show and reused; every show replaces its content.
class TaviFloatingPanelController : public QObject
{
    Q_OBJECT

public:
    // Builds the item to show; the panel takes ownership of it.
    using ContentFactory = std::function<QQuickItem *()>;

    TaviFloatingPanelController(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss = {},
                                QObject *parent = nullptr);
    ~TaviFloatingPanelController() override;

    // Where the pointer is, in desktop coordinates (QCursor::pos() unless replaced).
    void setScreenPointerProvider(std::function<QPointF()> provider);

    bool isVisible() const;
    // The panel window, once shown.
    QQuickWindow *panel() const;
    QQuickItem *content() const;

    void show(bool centeredOnActiveScreen, const std::optional<QRectF> &anchorFrame, const ContentFactory &content);
    // Hides the panel when there is one, then reports the dismissal, shown or not.
    void hide();
    void toggle(bool centeredOnActiveScreen, const std::optional<QRectF> &anchorFrame, const ContentFactory &content);

Q_SIGNALS:
    void dismissed();

private:
    void ensurePanel();

    QSize m_size;
    bool m_dismissOnResignKey;
    std::function<void()> m_onDismiss;
    std::function<QPointF()> m_pointer;
    std::unique_ptr<QQuickWindow> m_panel;
    QQuickItem *m_content = nullptr;
};
