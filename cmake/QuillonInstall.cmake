# What `cmake --install` puts where. The layout below the prefix is fixed, because the
# programs find their helpers relative to themselves:
#   bin/quillon, bin/Quillon                        the programs
#   libexec/quillon/quillon-netconf                 the proxy guard looks in <program dir>/../libexec/quillon
#   libexec/quillon/bin/tor (optional)              the binary locator looks there before the PATH
#   share/applications/com.brimstead.quillon.desktop  menu entry and the quillon:// handler
#   share/icons/hicolor/<n>x<n>/apps/com.brimstead.quillon.png
# At the end of an install into a writable prefix (not a staged DESTDIR install) the desktop's
# caches are refreshed with update-desktop-database and gtk-update-icon-cache when present;
# cmake/QuillonPostInstall.cmake says how.

set(QUILLON_INSTALL_BINDIR bin)
set(QUILLON_INSTALL_HELPERDIR libexec/quillon)
set(QUILLON_DESKTOP_ID com.brimstead.quillon)
set(QUILLON_ICON_NAME ${QUILLON_DESKTOP_ID})
set(QUILLON_ICON_SIZES 16 24 32 48 64 128 256 512)
# The icons are drawn at build time into this hicolor tree (src/Tools/QuillonIconRenderer).
set(QUILLON_ICON_BUILD_DIR ${CMAKE_BINARY_DIR}/share/icons/hicolor)

# quillon_install_app(<target>): installs a program of Quillon into bin/, beside `quillon`,
# so that it finds quillon-netconf in ../libexec/quillon. The Quillon application's
# CMakeLists calls it for its executable: quillon_install_app(Quillon).
function(quillon_install_app target)
  install(TARGETS ${target} RUNTIME DESTINATION ${QUILLON_INSTALL_BINDIR})
endfunction()

# quillon_install_helper(<target>): installs a helper program into libexec/quillon/.
function(quillon_install_helper target)
  install(TARGETS ${target} RUNTIME DESTINATION ${QUILLON_INSTALL_HELPERDIR})
endfunction()

# The desktop entry, the icons and the cache refresh; called once, after every program's
# install rule, so that the refresh runs last.
function(quillon_install_desktop_integration)
  install(FILES ${PROJECT_SOURCE_DIR}/data/applications/${QUILLON_DESKTOP_ID}.desktop
          DESTINATION share/applications)
  foreach(_size IN LISTS QUILLON_ICON_SIZES)
    install(FILES ${QUILLON_ICON_BUILD_DIR}/${_size}x${_size}/apps/${QUILLON_ICON_NAME}.png
            DESTINATION share/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/QuillonPostInstall.cmake)
endfunction()
