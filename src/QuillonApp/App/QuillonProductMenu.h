#pragma once

#include "TaviKit/Design/Menu/TaviAppMenuController.h"

#include <memory>

class QuillonAppDelegate;

// The menu bar as the kit's launcher builds it for Quillon: the application menu with Settings
// (opens the Studio on Bridges & Logs), Edit, the product menu "Quillon" and Window (Ctrl+W
// closes the window). Every title, enabled rule and action reaches the view model through the
// delegate when it runs, and does nothing while there is none.
//
// The product menu, in order: Connect to Tor / Disconnect Tor (Ctrl+Alt+T), New Tor Identity
// (NEWNYM) (Ctrl+Shift+N, only when connected), Verify Exit IP & DNS (Ctrl+Shift+K, only when
// connected), a divider, Open Studio Window (Ctrl+Alt+S), Refresh Environment (Ctrl+R).
namespace QuillonProductMenu {

TaviCustomMenu productMenu(const std::shared_ptr<QuillonAppDelegate> &delegate);
TaviAppMenuController::Options menuBarOptions(const std::shared_ptr<QuillonAppDelegate> &delegate);

} // namespace QuillonProductMenu
