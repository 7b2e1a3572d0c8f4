# The kit's resource bundle is compiled into the library as Qt resources under
# ":/TaviKit/Resources/TaviKit_TaviKit.bundle", so a program linking the kit can
# never run without it. Every file of the bundle folder is listed here.
qt_add_resources(TaviKitCore "TaviKitResources"
  PREFIX "/TaviKit/Resources"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/TaviKit_TaviKit.bundle/Info.json
    ${CMAKE_CURRENT_LIST_DIR}/TaviKit_TaviKit.bundle/ai-models-default.json)
