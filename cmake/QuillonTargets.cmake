# Shared settings for every target of our own code.

set(QUILLON_WARNING_FLAGS -Wall -Wextra -Werror)

if(QUILLON_SANITIZE)
  set(QUILLON_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QUILLON_SANITIZER_FLAGS})
  add_link_options(${QUILLON_SANITIZER_FLAGS})
endif()

# Apply our warning policy to a target of our own.
function(quillon_target_defaults target)
  target_compile_options(${target} PRIVATE ${QUILLON_WARNING_FLAGS})
endfunction()
