#pragma once

#include <QString>

// The XDG autostart entry that starts an application at login:
// $XDG_CONFIG_HOME/autostart/<application id>.desktop. No operation throws; each reports
// plain success or failure.
namespace TaviAutostartEntry {

// False for an id that cannot name a file of that folder: empty, starting with a dot, or
// holding anything but letters, digits, ".", "_" and "-".
bool isValidApplicationId(const QString &applicationId);

// The entry's path (empty for an invalid id).
QString filePath(const QString &applicationId);

// True when the entry is a regular file with a [Desktop Entry] group that is neither
// hidden ("Hidden=true") nor switched off ("X-GNOME-Autostart-enabled=false").
bool isEnabled(const QString &applicationId);

// Writes the entry atomically (the folder is created when missing): an application
// entry named `name` that runs `executable` without arguments.
bool install(const QString &applicationId, const QString &name, const QString &executable);

// Removes the entry; true when no entry is left (also when there was none).
bool uninstall(const QString &applicationId);

// The Exec form of one argument: quoted with its reserved characters escaped when it
// needs it, "%" doubled (before the file's own escaping of backslashes).
QString execArgument(const QString &argument);

} // namespace TaviAutostartEntry
