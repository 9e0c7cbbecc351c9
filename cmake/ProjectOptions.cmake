# Warnings and sanitizers as INTERFACE targets, linked to each target that wants them.
add_library(zor_warnings INTERFACE)
target_compile_options(zor_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(ZOR_WARNINGS_AS_ERRORS)
  target_compile_options(zor_warnings INTERFACE -Werror)
endif()

add_library(zor_sanitizers INTERFACE)
if(ZOR_SANITIZE)
  target_compile_options(zor_sanitizers INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zor_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
