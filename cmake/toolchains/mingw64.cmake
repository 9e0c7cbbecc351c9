# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-threads GCC, for
# std::thread and std::mutex). The libraries built for Windows live under ZOR_WINDOWS_DEPS
# (scripts/build-windows makes them); the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zor_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zor_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zor_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zor_mingw}-windres)
set(CMAKE_AR ${zor_mingw}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${zor_mingw}-ranlib CACHE FILEPATH "")

# The deps prefix beside the build unless told otherwise; the cache and the environment carry it
# into try_compile's projects, which read this file again.
if(NOT ZOR_WINDOWS_DEPS AND DEFINED ENV{ZOR_WINDOWS_DEPS})
  set(ZOR_WINDOWS_DEPS "$ENV{ZOR_WINDOWS_DEPS}")
endif()
if(NOT ZOR_WINDOWS_DEPS)
  get_filename_component(ZOR_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../../build-windows-deps" ABSOLUTE)
endif()
set(ENV{ZOR_WINDOWS_DEPS} "${ZOR_WINDOWS_DEPS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOR_WINDOWS_DEPS)

# Libraries and headers only from the MinGW sysroot and the deps prefix, never the Linux ones;
# programs (moc, windres, wine) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${zor_mingw} "${ZOR_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the deps prefix only.
set(ENV{PKG_CONFIG_LIBDIR} "${ZOR_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Test programs (GoogleTest's discovery, ctest) run under wine, through a script that gives
# their output Linux line ends.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
