# Where the proxy guard finds quillon-netconf when it is not beside the programs.
target_compile_definitions(QuillonCore PRIVATE
  QUILLON_NETCONF_INSTALL_PATH="${CMAKE_INSTALL_PREFIX}/libexec/quillon/quillon-netconf"
  QUILLON_NETCONF_BUILD_PATH="${CMAKE_BINARY_DIR}/libexec/quillon/quillon-netconf")
