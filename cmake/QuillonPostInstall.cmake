# Runs last in `cmake --install`: lets the desktop see the new menu entry, its quillon://
# handler and the icons at once. Each step runs only when its tool is present and the folder
# is writable; a staged install (DESTDIR, a package build) is left alone, since the package
# manager's own triggers refresh the caches on the target system. A failing tool is reported
# and never fails the install.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install into DESTDIR: the desktop caches are left to the package manager")
  return()
endif()

function(quillon_refresh_cache tool folder)
  find_program(_tool ${tool} NO_CACHE)
  if(NOT _tool)
    message(STATUS "${tool} not found: ${folder} not refreshed")
    return()
  endif()
  set(_probe "${folder}/.quillon-write-check")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${_probe}" RESULT_VARIABLE _writable
                  OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE "${_probe}")
  if(NOT _writable EQUAL 0)
    message(STATUS "${folder} is not writable: ${tool} skipped")
    return()
  endif()
  execute_process(COMMAND ${_tool} ${ARGN} "${folder}"
                  RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  if(_status EQUAL 0)
    message(STATUS "Refreshed: ${tool} ${folder}")
  else()
    string(STRIP "${_output}" _output)
    message(STATUS "${tool} failed (${_status}), ignored: ${_output}")
  endif()
endfunction()

quillon_refresh_cache(update-desktop-database "${CMAKE_INSTALL_PREFIX}/share/applications" -q)
# -t: the prefix may hold no index.theme of its own (an install below $HOME or /opt).
quillon_refresh_cache(gtk-update-icon-cache "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor" -q -t -f)
