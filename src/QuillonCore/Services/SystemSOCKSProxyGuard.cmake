# Where the proxy guard finds quillon-netconf when it is not beside the programs.
target_compile_definitions(QuillonCore PRIVATE
  QUILLON_NETCONF_INSTALL_PATH="${CMAKE_INSTALL_PREFIX}/${QUILLON_INSTALL_HELPERDIR}/quillon-netconf"
  QUILLON_NETCONF_BUILD_PATH="${CMAKE_BINARY_DIR}/${QUILLON_INSTALL_HELPERDIR}/quillon-netconf")
