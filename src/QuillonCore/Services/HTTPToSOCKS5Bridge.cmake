# The bridge's data plane runs on standalone Asio (header-only) worker threads.
find_package(Threads REQUIRED)
target_link_libraries(QuillonCore PUBLIC Threads::Threads)
target_compile_definitions(QuillonCore PRIVATE ASIO_NO_DEPRECATED)
