# SPDX-License-Identifier: MIT
# Warnings, sanitizers and hardening as INTERFACE targets, linked to each target that wants them.
# Warnings become errors with CMake's own CMAKE_COMPILE_WARNING_AS_ERROR (the presets set it).
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

add_library(zor_warnings INTERFACE)
target_compile_options(zor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow
  -Wconversion -Wsign-conversion -Wold-style-cast -Wformat=2
  -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference)

add_library(zor_sanitizers INTERFACE)
if(ZOR_SANITIZE)
  target_compile_options(zor_sanitizers INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # GCC's uninitialised-use analysis sees the sanitizers' instrumentation, not our code: at -O1 it
  # flags the standard library's own std::function inside std::regex. The release build keeps it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(zor_sanitizers INTERFACE -Wno-maybe-uninitialized)
  endif()
  target_link_options(zor_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# The hardening Debian's own packages are built with. Every program links it.
add_library(zor_hardening INTERFACE)
if(ZOR_HARDENING AND WIN32)
  # The same for a Windows program (MinGW-w64): fortified functions and the stack protector come
  # from libssp; address-space layout randomisation (64-bit) and no executable data are flags of
  # the PE file. -fstack-clash-protection makes MinGW's GCC 12 fail (in its SEH unwind output),
  # and RELRO means nothing for PE files.
  target_compile_options(zor_hardening INTERFACE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>" -fstack-protector-strong)
  target_link_options(zor_hardening INTERFACE LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
  target_link_libraries(zor_hardening INTERFACE ssp)
elseif(ZOR_HARDENING)
  # Level 3 needs the compiler's dynamic object sizes (GCC 12, clang 9) and glibc 2.34.
  check_cxx_source_compiles([[
    #include <cstddef>
    #if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 34)
    #error glibc too old for _FORTIFY_SOURCE=3
    #endif
    int main() { char b[4]; return static_cast<int>(__builtin_dynamic_object_size(b, 0)); }
  ]] ZOR_HAS_FORTIFY_SOURCE_3)
  if(ZOR_HAS_FORTIFY_SOURCE_3)
    set(zor_fortify_level 3)
  else()
    set(zor_fortify_level 2)
  endif()
  # Fortification works only where the code is optimised; unoptimised, glibc warns instead.
  target_compile_options(zor_hardening INTERFACE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${zor_fortify_level}>")
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZOR_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      target_compile_options(zor_hardening INTERFACE ${flag})
    endif()
  endforeach()
  check_pie_supported()
  set_property(TARGET zor_hardening PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
  target_link_options(zor_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

# GCC 12 reports a "potential null pointer dereference" inside libstdc++'s growth of a
# vector<string> wherever it inlines CLI11's splitting of option names: neither our code nor a
# fault. The sources of a program built on CLI11 take that one warning back; all others keep it.
function(zor_built_on_cli11 target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    get_target_property(sources ${target} SOURCES)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-null-dereference)
  endif()
endfunction()

# A GoogleTest binary's tests: one CTest test each, so that they run side by side and fail by
# name. Under the sanitizers one CTest test per test suite: starting an instrumented binary for
# every test costs more than running a suite's tests in one process, and one process for the
# whole binary would leave the other cores idle while it runs. The suites are listed by the
# built binary (cmake/GTestSuites.cmake), as gtest_discover_tests lists the tests.
function(zor_gtest_tests target label timeout)
  if(ZOR_SANITIZE)
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D BINARY=$<TARGET_FILE:${target}> -D TARGET=${target} -D LABEL=${label}
              -D TIMEOUT=${timeout} -D CTEST_FILE=${suites_file} -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
      BYPRODUCTS ${suites_file}
      VERBATIM)
    # Until the binary is built there is no list: one test that says so, as gtest_discover_tests has.
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    file(WRITE ${include_file}
      "if(EXISTS [==[${suites_file}]==])\n"
      "  include([==[${suites_file}]==])\n"
      "else()\n"
      "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
      "  set_tests_properties([==[${target}_NOT_BUILT]==] PROPERTIES LABELS ${label})\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  else()
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT ${timeout})
  endif()
endfunction()

# Sanitizer reports go to files here (the test preset's log_path), so that a report from any
# process, also one a test started, is found after the run (scripts/test).
if(ZOR_SANITIZE)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sanitizer-reports)
endif()
