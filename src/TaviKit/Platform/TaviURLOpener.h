#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's browser. The headless kit cannot do that itself: a desktop
// program installs its opener once (TaviAppKitLauncher installs QDesktopServices::openUrl), and
// until one is installed nothing is opened and a warning is logged, so a headless program or a
// test never starts a browser by accident. Main thread.
namespace TaviURLOpener {

using Opener = std::function<void(const QUrl &)>;

// Replaces the process's opener; an empty one removes it.
void install(Opener opener);
bool isInstalled();
// Hands the address to the installed opener; its outcome is not reported.
void open(const QUrl &url);

} // namespace TaviURLOpener
