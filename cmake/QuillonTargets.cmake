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
  set(QUILLON_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QUILLON_SANITIZER_FLAGS})
  add_link_options(${QUILLON_SANITIZER_FLAGS})
endif()

# A program records only the shared libraries it uses: a static library of ours that
# links a shared one (libsecret, Tesseract) costs a program nothing unless the program
# calls into the part that needs it.
add_link_options(LINKER:--as-needed)

# Apply our warning policy to a target of our own.
function(quillon_target_defaults target)
  target_compile_options(${target} PRIVATE ${QUILLON_WARNING_FLAGS})
endfunction()
