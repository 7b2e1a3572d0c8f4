# The TaviKit QML module: the design system's components, compiled into the
# desktop library. Users link TaviKitplugin, write Q_IMPORT_QML_PLUGIN(TaviKitPlugin) and
# give their engine addImportPath("qrc:/"); then `import TaviKit` works.
# A build folder made before the library had a QML module holds moc output without
# the JSON that type registration reads, and automoc would not write it; start the
# library's automoc afresh once in such a folder.
set(_tavikit_qml_marker ${CMAKE_CURRENT_BINARY_DIR}/TaviKitDesktop_qml_module.stamp)
if(NOT EXISTS ${_tavikit_qml_marker})
  file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/TaviKitDesktop_autogen)
  file(TOUCH ${_tavikit_qml_marker})
endif()

# Adds a folder's QML files to the module under their bare names, so each is
# ":/TaviKit/<File>.qml" whatever folder it lives in.
set(_tavikit_qml_rel)
function(tavikit_qml_folder folder)
  foreach(_name IN LISTS ARGN)
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${folder}/${_name})
    set_source_files_properties(${_rel} PROPERTIES QT_RESOURCE_ALIAS ${_name})
    list(APPEND _tavikit_qml_rel ${_rel})
  endforeach()
  set(_tavikit_qml_rel ${_tavikit_qml_rel} PARENT_SCOPE)
endfunction()

# Each folder keeps its QML files in a Qml folder beside its C++.
# The design system's own components (Qml).
tavikit_qml_folder(Qml
  TaviAppEmblem.qml
  TaviBrandMark.qml
  TaviBusyIndicator.qml
  TaviCodeSpanText.qml
  TaviEdgeFades.qml
  TaviFocusRing.qml
  TaviGlassButton.qml
  TaviGlassCard.qml
  TaviGlassInputField.qml
  TaviPrimaryButton.qml
  TaviScrollArea.qml
  TaviScrollBar.qml
  TaviScrollRow.qml
  TaviSymbol.qml
  TaviToastBanner.qml)
# The language picker (Language/Qml).
tavikit_qml_folder(Language/Qml
  TaviLanguageMenuButton.qml
  TaviLanguagePicker.qml)
# The header band (TitleBar/Qml).
tavikit_qml_folder(TitleBar/Qml
  TaviUnifiedHeaderBar.qml)
# The version badge, its feedback button and the version and logs view (Badge/Qml).
tavikit_qml_folder(Badge/Qml
  TaviFeedbackButton.qml
  TaviVersionAndLogsView.qml
  TaviVersionBadge.qml
  TaviVersionBadgeButton.qml)
# The suite widgets (Suite/Qml).
tavikit_qml_folder(Suite/Qml
  TaviFeedbackSheet.qml
  TaviOffloadProgressBanner.qml
  TaviSuiteBadgeLabel.qml
  TaviSuiteChip.qml
  TaviSuiteQuickActionsStrip.qml
  TaviVirtualMemoryGaugeCard.qml
  TaviVirtualMemoryHeaderPill.qml)
# The credits views (Credits/Qml).
tavikit_qml_folder(Credits/Qml
  TaviAppBudgetEditorBlock.qml
  TaviAppBudgetSummaryBlock.qml
  TaviBudgetSpendLine.qml
  TaviCreditsBalanceLine.qml
  TaviCompactProgressBar.qml
  TaviCreditsAuthBlock.qml
  TaviCreditsCapField.qml
  TaviCreditsDisclosureRow.qml
  TaviCreditsDivider.qml
  TaviCreditsGlassLabelButton.qml
  TaviCreditsHeaderPill.qml
  TaviCreditsNoticeBox.qml
  TaviCreditsPrimaryLabelButton.qml
  TaviCreditsSymbol.qml
  TaviCreditsWalletPopover.qml)

# The AI settings card (AI/Qml).
tavikit_qml_folder(AI/Qml
  TaviAIAdvancedSection.qml
  TaviAIChipLabel.qml
  TaviAICreditsCard.qml
  TaviAIDisclosureCard.qml
  TaviAIModelListSection.qml
  TaviAIModelRow.qml
  TaviAIProviderSection.qml
  TaviAIQuickPicksCard.qml
  TaviAIUnifiedSettingsCard.qml)

qt_add_qml_module(TaviKitDesktop
  URI TaviKit
  VERSION 1.0
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/TaviKit
  DEPENDENCIES QtQuick
  PLUGIN_TARGET TaviKitplugin
  ${QUILLON_QML_MODULE_OPTIONS}
  QML_FILES ${_tavikit_qml_rel})

# Symbol icons, ":/TaviKit/symbols/<symbol name>.svg".
set(_tavikit_symbols
  arrow.clockwise.svg
  arrow.down.circle.fill.svg
  arrow.left.arrow.right.circle.fill.svg
  arrow.triangle.2.circlepath.svg
  arrow.triangle.branch.svg
  arrow.up.circle.fill.svg
  bolt.circle.fill.svg
  bolt.fill.svg
  bubble.left.and.bubble.right.fill.svg
  bubble.left.and.exclamationmark.bubble.right.svg
  chart.bar.xaxis.svg
  chart.xyaxis.line.svg
  checkmark.circle.fill.svg
  checkmark.seal.fill.svg
  checkmark.shield.fill.svg
  checkmark.svg
  chevron.down.svg
  chevron.right.2.svg
  chevron.right.svg
  chevron.up.chevron.down.svg
  circle.svg
  desktopcomputer.svg
  doc.on.clipboard.fill.svg
  doc.on.clipboard.svg
  doc.on.doc.svg
  exclamationmark.octagon.fill.svg
  exclamationmark.shield.fill.svg
  exclamationmark.triangle.fill.svg
  externaldrive.badge.timemachine.svg
  gauge.with.dots.needle.33percent.svg
  globe.europe.africa.fill.svg
  globe.svg
  info.circle.svg
  key.fill.svg
  ladybug.fill.svg
  laptopcomputer.svg
  lightbulb.fill.svg
  list.bullet.rectangle.portrait.svg
  lock.shield.fill.svg
  macwindow.svg
  magnifyingglass.svg
  memorychip.svg
  network.badge.shield.half.filled.svg
  network.slash.svg
  network.svg
  paperplane.fill.svg
  photo.on.rectangle.angled.svg
  plus.circle.svg
  point.3.connected.trianglepath.dotted.svg
  qrcode.svg
  rectangle.inset.topright.filled.svg
  safari.svg
  scope.svg
  shield.lefthalf.filled.svg
  slider.horizontal.3.svg
  sparkles.svg
  square.and.arrow.down.fill.svg
  square.grid.2x2.fill.svg
  stop.fill.svg
  sun.max.fill.svg
  terminal.fill.svg
  thermometer.medium.svg
  waveform.path.ecg.svg
  xmark.circle.fill.svg
  xmark.octagon.fill.svg
  xmark.svg)
list(TRANSFORM _tavikit_symbols PREPEND ${CMAKE_CURRENT_LIST_DIR}/Symbols/)
qt_add_resources(TaviKitDesktop "TaviKitSymbols"
  PREFIX "/TaviKit/symbols"
  BASE ${CMAKE_CURRENT_LIST_DIR}/Symbols
  FILES ${_tavikit_symbols})
