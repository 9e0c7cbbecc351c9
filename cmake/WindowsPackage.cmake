# SPDX-License-Identifier: MIT
# The Windows packages, made with cpack in the Windows build folder:
#   cpack -G NSIS   zor-html-VERSION-win64.exe, an installer with a Start menu entry and an uninstaller
#   cpack -G ZIP    zor-html-VERSION-win64.zip, the same files to unpack and run where they are
# Both hold the two programs at the top of the folder with the DLLs they load (the C++ runtime's,
# Qt's as separate files, as Qt's LGPL 3 asks, and Qt's plugins in their folders) and the licence
# texts: the program's own, Qt's, and those of the libraries built into or shipped beside it.

# The licence texts come from the build machine's Debian packages, the same ones the libraries
# were built from, and from their unpacked sources under the deps prefix.
set(zor_license_dir licenses)
function(zor_install_license source destination)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "${source} is missing: the Windows packages ship it (${ARGN})")
  endif()
  get_filename_component(folder "${destination}" DIRECTORY)
  get_filename_component(name "${destination}" NAME)
  install(FILES "${source}" DESTINATION "${zor_license_dir}/${folder}" RENAME "${name}")
endfunction()

# The first file a glob finds under the deps prefix's sources (the version is in the folder's name).
function(zor_find_in_deps variable pattern)
  file(GLOB found "${ZOR_WINDOWS_DEPS}/${pattern}")
  list(SORT found)
  list(POP_BACK found last)
  set(${variable} "${last}" PARENT_SCOPE)
endfunction()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# Qt 6 (qtbase, with its bundled zlib, libpng, PCRE2, HarfBuzz, FreeType and double-conversion):
# the LGPL 3 it is shipped under, the GPL 3 that licence builds on, and Debian's record of who
# holds the copyright in qt6-base's sources and under which licence.
zor_install_license(/usr/share/common-licenses/LGPL-3 Qt/LGPL-3.txt "common-licenses, base-files")
zor_install_license(/usr/share/common-licenses/GPL-3 Qt/GPL-3.txt "common-licenses, base-files")
zor_install_license(/usr/share/doc/libqt6core6/copyright Qt/copyright.txt "Debian's libqt6core6")
# Whatever licence files the Qt build itself carries.
file(GLOB_RECURSE zor_qt_license_files
  "${ZOR_WINDOWS_DEPS}/qt6-mingw/LICENSE*" "${ZOR_WINDOWS_DEPS}/qt6-mingw/COPYING*")
foreach(file IN LISTS zor_qt_license_files)
  get_filename_component(name "${file}" NAME)
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(folder "${folder}" NAME)
  zor_install_license("${file}" "Qt/${folder}-${name}.txt")
endforeach()

# The GCC runtime DLLs (libstdc++, libgcc, libssp: the GCC Runtime Library Exception) and
# MinGW-w64's libwinpthread.
zor_install_license(/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright GCC-runtime/copyright.txt
  "Debian's gcc-mingw-w64-x86-64-posix-runtime")
zor_install_license(/usr/share/doc/mingw-w64-x86-64-dev/copyright MinGW-w64/copyright.txt "Debian's mingw-w64-x86-64-dev")

# OpenSSL's libcrypto and uchardet, linked into the programs (scripts/build-windows unpacks their sources).
zor_find_in_deps(zor_openssl_license "src/openssl/openssl-*/LICENSE.txt")
zor_install_license("${zor_openssl_license}" OpenSSL/LICENSE.txt "OpenSSL's source under build-windows-deps/src")
zor_find_in_deps(zor_uchardet_license "src/uchardet/uchardet-*/COPYING")
zor_install_license("${zor_uchardet_license}" uchardet/COPYING.txt "uchardet's source under build-windows-deps/src")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zor-html")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put a password on an HTML page")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zor-html")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Zor-html")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The programs without their debugging information (install(TARGETS) strips them); the DLLs as they come.
set(CPACK_STRIP_FILES ON)

# The installer: 64-bit itself (the programs are; and wine without its 32-bit part runs it), into
# Program Files, a Start menu folder with zor-html and the uninstaller, an entry in Windows'
# list of installed programs, and an older version removed first.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Zor-html ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Zor-html")
set(CPACK_PACKAGE_EXECUTABLES zor-html "Zor-html")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME zor-html.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/ui/resources/icons/zor-html.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/ui/resources/icons/zor-html.ico)
set(CPACK_NSIS_URL_INFO_ABOUT "${ZOR_PUBLISHER_HOME}")
set(CPACK_NSIS_CONTACT "${ZOR_PUBLISHER_EMAIL}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)

# The zip unpacks to one folder named after the package.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_GENERATOR "NSIS;ZIP")
include(CPack)
