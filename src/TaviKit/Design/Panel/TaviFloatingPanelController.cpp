/*
 * Owns one reusable panel window and the item shown in it. show creates the window on first use
 * and deletes the previous content. It then builds new content from the factory, gives content and
 * window the fixed size, places the window through TaviFloatingPanelPlacement, and shows and
 * activates it. hide hides the window, runs the dismiss callback and emits dismissed; Escape, and
 * loss of activation when dismissOnResignKey is set, both lead there.
 */
#include "TaviKit/Design/Panel/TaviFloatingPanelController.h"

#include "TaviKit/Design/Panel/TaviFloatingPanelPlacement.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The panel window: Escape goes to its owner and nowhere else.
class FloatingPanelWindow : public QQuickWindow
{
public:
    std::function<void()> onEscapePressed;

protected:
    // Escape is accepted and kept from the Quick items even when no handler is set.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            if (onEscapePressed)
                onEscapePressed();
            return;
        }
        QQuickWindow::keyPressEvent(event);
    }
};

QPointF cursorPosition()
{
    return QPointF(QCursor::pos());
}

} // namespace

TaviFloatingPanelController::TaviFloatingPanelController(QSize size, bool dismissOnResignKey,
                                                         std::function<void()> onDismiss, QObject *parent)
    : QObject(parent)
    , m_size(size)
    , m_dismissOnResignKey(dismissOnResignKey)
    , m_onDismiss(std::move(onDismiss))
    , m_pointer(cursorPosition)
{
}

TaviFloatingPanelController::~TaviFloatingPanelController()
{
    // The window's connections to this controller are cut before the unique_ptr destroys the
    // window, so no signal raised during that destruction reaches a controller whose destructor is
    // already running.
    if (m_panel)
        disconnect(m_panel.get(), nullptr, this, nullptr);
    // The controller deletes the content itself, before the window goes with m_panel.
    delete m_content;
}

void TaviFloatingPanelController::setScreenPointerProvider(std::function<QPointF()> provider)
{
    // An empty provider falls back to the cursor, so m_pointer is never empty.
    m_pointer = provider ? std::move(provider) : cursorPosition;
}

bool TaviFloatingPanelController::isVisible() const
{
    // False before the first show.
    return m_panel && m_panel->isVisible();
}

QQuickWindow *TaviFloatingPanelController::panel() const
{
    return m_panel.get();
}

QQuickItem *TaviFloatingPanelController::content() const
{
    return m_content;
}

void TaviFloatingPanelController::ensurePanel()
{
    if (m_panel)
        return;
    auto *window = new FloatingPanelWindow;
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setColor(Qt::transparent);
    // The Escape handler checks through a QPointer that the controller still exists before hiding.
    QPointer<TaviFloatingPanelController> self(this);
    window->onEscapePressed = [self] {
        if (self)
            self->hide();
    };
    // Hides only a panel that is still visible, so an already hidden panel losing activation
    // reports no second dismissal.
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_dismissOnResignKey && m_panel && !m_panel->isActive() && m_panel->isVisible())
            hide();
    });
    m_panel.reset(window);
}

void TaviFloatingPanelController::show(bool centeredOnActiveScreen, const std::optional<QRectF> &anchorFrame,
                                       const ContentFactory &content)
{
    ensurePanel();
    // The previous content is deleted even when the factory is empty, which leaves m_content null
    // and the panel without content.
    delete m_content;
    m_content = content ? content() : nullptr;
    if (m_content) {
        m_content->setParentItem(m_panel->contentItem());
        m_content->setSize(QSizeF(m_size));
    }
    // The window is sized before placement because topLeft works from the panel's size.
    m_panel->resize(m_size);
    int primary = -1;
    const QList<TaviFloatingPanelPlacement::Screen> screens = TaviFloatingPanelPlacement::applicationScreens(&primary);
    // When topLeft returns nothing, the window keeps its previous position.
    if (const auto topLeft = TaviFloatingPanelPlacement::topLeft(QSizeF(m_size), anchorFrame, centeredOnActiveScreen,
                                                                 screens, primary, m_pointer()))
        m_panel->setPosition(topLeft->toPoint());
    m_panel->show();
    m_panel->raise();
    // Raising and requesting activation bring the panel to the front with the focus; with
    // dismissOnResignKey, losing that activation later closes it.
    m_panel->requestActivate();
}

void TaviFloatingPanelController::hide()
{
    if (m_panel)
        m_panel->hide();
    // The dismissal is reported even when the panel was never shown.
    if (m_onDismiss)
        m_onDismiss();
    Q_EMIT dismissed();
}

void TaviFloatingPanelController::toggle(bool centeredOnActiveScreen, const std::optional<QRectF> &anchorFrame,
                                         const ContentFactory &content)
{
    if (isVisible())
        hide();
    else
        show(centeredOnActiveScreen, anchorFrame, content);
}
