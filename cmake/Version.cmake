# SPDX-License-Identifier: MIT
# The one version, from project(VERSION), and the application id, in a generated header for
# the code; the desktop files and the package take the same values from here.

# The application id: the publisher's e-mail domain reversed, then the program's name, as a
# desktop entry's and AppStream's id must be (labels of letters, digits and '_', none starting
# with a digit), e.g. zor-html@example.org -> org.example.ZorHtml.
string(REGEX REPLACE "^[^@]*@" "" zor_domain "${ZOR_PUBLISHER_EMAIL}")
string(TOLOWER "${zor_domain}" zor_domain)
string(REPLACE "." ";" zor_labels "${zor_domain}")
list(REVERSE zor_labels)
set(zor_id_labels "")
foreach(label IN LISTS zor_labels)
  string(REGEX REPLACE "[^a-z0-9_]" "_" label "${label}")
  if(label MATCHES "^[0-9]")
    string(PREPEND label "_")
  endif()
  if(NOT label STREQUAL "")
    list(APPEND zor_id_labels "${label}")
  endif()
endforeach()
list(APPEND zor_id_labels ZorHtml)
list(JOIN zor_id_labels "." ZOR_APP_ID)
message(STATUS "Application id: ${ZOR_APP_ID}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/zor/version.h @ONLY)
add_library(zor_version INTERFACE)
target_include_directories(zor_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
