# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build folder makes zor-html_VERSION_ARCH.deb.
# Its copyright and changelog files are installed with everything else, as Debian lays them out.

# The copyright in Debian's machine-readable form, the licence text from LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zor_license_lines)
list(SUBLIST zor_license_lines 2 -1 zor_license_lines)  # the title and the blank line after it
list(POP_FRONT zor_license_lines zor_copyright_line)
string(REGEX REPLACE "^Copyright \\(c\\) " "" zor_copyright_line "${zor_copyright_line}")
set(zor_license_text "")
foreach(line IN LISTS zor_license_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND zor_license_text " ${line}\n")
endforeach()
string(REGEX REPLACE "^ \\.\n" "" zor_license_text "${zor_license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${ZOR_PUBLISHER_EMAIL}
Source: ${ZOR_PUBLISHER_HOME}

Files: *
Copyright: ${zor_copyright_line}
License: Expat
${zor_license_text}")

# A changelog entry for this version, dated on its release day.
execute_process(COMMAND date -u -R -d "${ZOR_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE zor_release_date_rfc2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${PROJECT_BINARY_DIR}/packaging/changelog
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- Zor-html <${ZOR_PUBLISHER_EMAIL}>  ${zor_release_date_rfc2822}
")
find_program(ZOR_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${ZOR_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Zor-html")
set(CPACK_PACKAGE_CONTACT "${ZOR_PUBLISHER_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put a password on an HTML page")
set(CPACK_PACKAGE_DESCRIPTION
"Zor-html replaces an HTML page by one that asks for a password in the
browser and then shows the original page. The window zor-html protects
one page at a time, tells protected pages from others and restores the
original; the command zor does the same for many files, from scripts.

By default the page is sealed with AES-256-GCM under a key derived from
the password with PBKDF2-HMAC-SHA256 and opened by the browser's own
cryptography; it cannot be read without the password. The classic page of
earlier versions can still be written: it keeps a casual visitor out but
is not secret.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zor-html <${ZOR_PUBLISHER_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZOR_PUBLISHER_HOME}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "test" and the About box's links are handed to the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
