# Global hotkeys grab keys on the X11 root window through xcb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVI_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms)
target_link_libraries(TaviKitDesktop PUBLIC PkgConfig::TAVI_XCB)
