#pragma once

#include <QString>

// Whether an application starts when the user logs in: its XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<application id>.desktop. Keeps no state; any thread.
namespace TaviLaunchAtLogin {

struct Application {
    QString id;         // the desktop entry's base name ("com.brimstead.quillon")
    QString name;       // the entry's Name
    QString executable; // what the entry runs
    bool operator==(const Application &) const = default;
};

// The running application: the application object's desktop file name (without
// ".desktop"), its application name and its executable. The id is empty when no desktop
// file name was set, and every operation then answers false.
Application mainApplication();

// True when the application's autostart entry is there and switched on.
bool isEnabled(const Application &application = mainApplication());

// `enabled` writes the autostart entry, otherwise removes it. True when the entry is as
// asked afterwards; false when it cannot be written or removed (an invalid id, a plain file
// where the autostart folder must be, a folder that cannot be written). The reason is not
// reported.
bool setEnabled(bool enabled, const Application &application = mainApplication());

} // namespace TaviLaunchAtLogin
