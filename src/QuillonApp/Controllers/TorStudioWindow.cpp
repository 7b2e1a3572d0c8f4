/*
 * Keeps the Studio window alive across desktop closes and deferred deletes, and turns its moves,
 * resizes and hides into one frameChanged signal for its controller.
 */
#include "QuillonApp/Controllers/TorStudioWindow.h"

#include <QCloseEvent>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcStudioWindow, "quillon.studio.window")
} // namespace

TorStudioWindow::TorStudioWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Closing must never delete the window, even if closeEvent let a close through.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool TorStudioWindow::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete) {
        qCWarning(lcStudioWindow) << "refused a deferred delete of the Studio window: its controller ends it";
        // Reporting the event as handled keeps QObject from deleting the window.
        return true;
    }
    return QMainWindow::event(event);
}

void TorStudioWindow::closeEvent(QCloseEvent *event)
{
    // The application quits through its own path (not by closing windows), so every close
    // arriving here is the user's.
    event->ignore();
    if (m_closeMinimises)
        showMinimized();
    else
        hide();
}

void TorStudioWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    Q_EMIT frameChanged();
}

void TorStudioWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT frameChanged();
}

void TorStudioWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A hide signals too, so the controller writes the frame at once instead of after its timer.
    Q_EMIT frameChanged();
}
