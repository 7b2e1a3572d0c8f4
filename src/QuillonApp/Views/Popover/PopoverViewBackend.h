#pragma once

#include "QuillonApp/Presenters/MenuBarPopover.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The tray popover as QML reads it: MenuBarPopover for the view model's state, settings,
// traffic, bridge and language. In MenuBarTorPopoverView.qml:
//     PopoverViewBackend { id: backend; viewModel: root.viewModel }
class PopoverViewBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MenuBarPopover popover READ popover NOTIFY popoverChanged)

public:
    explicit PopoverViewBackend(QObject *parent = nullptr);

    MenuBarPopover popover() const { return m_popover; }

    // Columns of the quick exit-country grid at `width`, and the width of each.
    Q_INVOKABLE int quickTileColumns(double width) const;
    Q_INVOKABLE double quickTileWidth(double width) const;
    // The main button: disconnects while a connection is active at the click, else connects.
    Q_INVOKABLE void pressMainButton();

Q_SIGNALS:
    void popoverChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    MenuBarPopover m_popover;
};
