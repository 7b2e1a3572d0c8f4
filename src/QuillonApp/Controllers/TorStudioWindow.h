#pragma once

#include <QMainWindow>

// The Studio's main window. Closing it from the desktop never ends it: it hides (or, when
// nothing else leads back to it, minimises) and keeps its views and state for the next
// opening. Only its controller ends it, with a plain delete: a deferred delete that reaches
// it (its native window hands every event it does not handle itself on to it, a deferred
// delete of its own included) is refused. It reports its moves and resizes so that its frame
// can be kept.
class TorStudioWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TorStudioWindow(QWidget *parent = nullptr);

    // Minimise instead of hiding on close (no tray item to bring it back).
    void setCloseMinimises(bool minimise) { m_closeMinimises = minimise; }
    bool closeMinimises() const { return m_closeMinimises; }

Q_SIGNALS:
    void frameChanged();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_closeMinimises = false;
};
