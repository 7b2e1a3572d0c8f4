#pragma once

#include <QString>

// Where the kit keeps per-user files on Linux. Every function reads the
// environment on each call, so tests (and the CLI) can point them elsewhere.
namespace TaviPlatformPaths {

// $XDG_DATA_HOME, or ~/.local/share: the stand-in for Application Support.
QString applicationSupportDirectory();

// $XDG_CONFIG_HOME, or ~/.config.
QString configDirectory();

// The one INI file of user defaults shared by the GUI and the CLI:
// $XDG_CONFIG_HOME/Brimstead/defaults.conf
QString userDefaultsFile();

// The user's home folder.
QString homeDirectory();

} // namespace TaviPlatformPaths
