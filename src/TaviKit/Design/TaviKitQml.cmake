# The TaviKit QML module: the design system's components, compiled into the
# library. Users link TaviKitplugin, write Q_IMPORT_QML_PLUGIN(TaviKitPlugin) and
# give their engine addImportPath("qrc:/"); then `import TaviKit` works.
# A build folder made before the library had a QML module holds moc output without
# the JSON that type registration reads, and automoc would not write it; start the
# library's automoc afresh once in such a folder.
set(_tavikit_qml_marker ${CMAKE_CURRENT_BINARY_DIR}/TaviKit_qml_module.stamp)
if(NOT EXISTS ${_tavikit_qml_marker})
  file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/TaviKit_autogen)
  file(TOUCH ${_tavikit_qml_marker})
endif()

file(GLOB _tavikit_qml_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Qml/*.qml)
set(_tavikit_qml_rel)
foreach(_f IN LISTS _tavikit_qml_files)
  get_filename_component(_name ${_f} NAME)
  file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_f})
  set_source_files_properties(${_rel} PROPERTIES QT_RESOURCE_ALIAS ${_name})
  list(APPEND _tavikit_qml_rel ${_rel})
endforeach()

qt_add_qml_module(TaviKit
  URI TaviKit
  VERSION 1.0
  QML_FILES ${_tavikit_qml_rel})

# Symbol icons, ":/TaviKit/symbols/<symbol name>.svg".
file(GLOB _tavikit_symbols CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Symbols/*.svg)
qt_add_resources(TaviKit "TaviKitSymbols"
  PREFIX "/TaviKit/symbols"
  BASE ${CMAKE_CURRENT_LIST_DIR}/Symbols
  FILES ${_tavikit_symbols})
