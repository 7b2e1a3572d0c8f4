# The kit's resource bundle is compiled into the library as Qt resources under
# ":/TaviKit/Resources/TaviKit_TaviKit.bundle", so a program linking the kit can
# never run without it. Every file in the bundle folder is included.
file(GLOB_RECURSE _tavikit_bundle_files CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/TaviKit_TaviKit.bundle/*)
qt_add_resources(TaviKit "TaviKitResources"
  PREFIX "/TaviKit/Resources"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${_tavikit_bundle_files})
