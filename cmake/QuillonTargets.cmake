# Shared settings for every target of our own code.

# Our code is kept free of warnings, but a warning stops the build only where we
# choose to see it (scripts/test.sh and CI): a newer compiler's new warning must
# never break a user's build.
option(QUILLON_WERROR "Treat compiler warnings in our own code as errors" OFF)

set(QUILLON_WARNING_FLAGS -Wall -Wextra)
if(QUILLON_WERROR)
  list(APPEND QUILLON_WARNING_FLAGS -Werror)
endif()

if(QUILLON_SANITIZE)
  # Without UBSan's null and alignment checks: AddressSanitizer already reports a null
  # dereference with its stack, and the data those two checks keep for every member access
  # made each test program five times larger (a full test build no longer fit a CI disk).
  set(QUILLON_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize=vptr,null,alignment -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QUILLON_SANITIZER_FLAGS})
  add_link_options(${QUILLON_SANITIZER_FLAGS})
endif()

# Debug information is kept compressed in objects, libraries and programs: every test
# program links the whole kit, and uncompressed a sanitizer build of all of them fills
# about ten gigabytes of a build machine's disk. gdb and the sanitizers read it as it is.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)

# The test script's build keeps only line tables (function, file and line: all a sanitizer's
# report or a backtrace shows); a build made to step through in gdb leaves this off.
option(QUILLON_COMPACT_DEBUG_INFO "Keep only line tables as debug information" OFF)
if(QUILLON_COMPACT_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# The linker, when not the compiler's default (CI's test build links its many sanitizer programs
# with mold: GNU ld takes most of that build's time for them).
set(QUILLON_LINKER "" CACHE STRING "Linker passed as -fuse-ld= (mold, lld, gold); empty: the compiler's default")
if(QUILLON_LINKER)
  add_link_options(-fuse-ld=${QUILLON_LINKER})
endif()

# A unity build (CMAKE_UNITY_BUILD, CI's test build) compiles several sources of a target as one.
# GCC then reads a type in an unnamed namespace of one source as declared in an included file and
# warns when another type of that source holds it (-Wsubobject-linkage); in a build of single
# sources, which every other build is, that warning never applies to a source file.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# A program records only the shared libraries it uses: a static library of ours that
# links a shared one (libsecret, Tesseract) costs a program nothing unless the program
# calls into the part that needs it.
add_link_options(LINKER:--as-needed)

# qmlcachegen compiles every QML file into C++ ahead of time: faster start-up for users, and in a
# sanitizer build the costliest part of the whole build (the generated files are large). The
# test build may leave the compilation to the QML engine at run time; the views load and behave
# the same. Options for qt_add_qml_module: ${QUILLON_QML_MODULE_OPTIONS}.
option(QUILLON_QML_CACHEGEN "Compile QML ahead of time (qmlcachegen)" ON)
set(QUILLON_QML_MODULE_OPTIONS)
if(NOT QUILLON_QML_CACHEGEN)
  list(APPEND QUILLON_QML_MODULE_OPTIONS NO_CACHEGEN)
endif()

# Apply our warning policy to a target of our own.
function(quillon_target_defaults target)
  target_compile_options(${target} PRIVATE ${QUILLON_WARNING_FLAGS})
endfunction()
