# SPDX-License-Identifier: MIT
# Run after a GoogleTest binary is built (zor_gtest_tests in ProjectOptions.cmake): writes
# CTEST_FILE with one CTest test per test suite of BINARY, named TARGET.Suite, that runs the
# binary on that suite alone, with LABEL and TIMEOUT.
execute_process(COMMAND "${BINARY}" --gtest_list_tests
                OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${status}):\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listed}")
foreach(line IN LISTS lines)
  # A suite's line stands at the start and ends in a dot, a typed suite's with its type behind
  # a '#'; its tests follow, indented.
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" suite)
  if(line MATCHES "^[^ ]" AND suite MATCHES "^(.+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${TARGET}.${suite}]==] [==[${BINARY}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${TARGET}.${suite}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT})\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${BINARY} lists no test suite")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
