# SPDX-License-Identifier: MIT
# What a Windows build (MinGW-w64) needs besides the sources: each program's resources (version,
# icon, manifest), and the C++ runtime's DLLs beside the programs so that they start from the
# build folder (the Qt DLLs are copied in ui/); the installer and zip (cmake/WindowsPackage.cmake).
enable_language(RC)

# windows.h without its min/max macros and its rarely used parts, for every file that includes it.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

# Every program in one folder with the DLLs it loads, since Windows looks for them there; installed
# the same way, at the top of the program's folder (this shadows GNUInstallDirs' bin).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_INSTALL_BINDIR .)

# The programs and the DLLs they are shipped with use one shared C++ runtime (Qt's DLLs link it
# too); libssp is the stack protector's.
set(ZOR_WINDOWS_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  list(APPEND ZOR_WINDOWS_RUNTIME_DLLS "${path}")
endforeach()

# A target that copies files into the programs' folder whenever they change, and with INSTALL
# also installs them there for the package (not the tests' DLLs and plugins). An argument that
# ends in "/" names the folder under it for the files after it (Qt's plugins); an imported
# target stands for its DLL.
function(zor_copy_beside_programs target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "" "")
  set(subfolder "")
  set(copies "")
  foreach(file IN LISTS arg_UNPARSED_ARGUMENTS)
    if(file MATCHES "/$")
      set(subfolder ${file})
      continue()
    endif()
    if(TARGET ${file})
      get_target_property(file ${file} LOCATION)
    endif()
    set(destination ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${subfolder})
    get_filename_component(name "${file}" NAME)
    add_custom_command(OUTPUT ${destination}${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${destination}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${destination}${name}
      DEPENDS ${file} VERBATIM)
    list(APPEND copies ${destination}${name})
    if(arg_INSTALL)
      install(FILES ${file} DESTINATION ${CMAKE_INSTALL_BINDIR}/${subfolder})
    endif()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()
zor_copy_beside_programs(zor_windows_runtime INSTALL ${ZOR_WINDOWS_RUNTIME_DLLS})

# The program's version and icon as Windows shows them in its properties, and its manifest: the
# UTF-8 code page, so that the engine's 8-bit file names and texts are UTF-8 as on Linux.
function(zor_windows_program target description)
  set(zor_program ${target})
  set(zor_description "${description}")
  set(zor_manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(zor_icon ${PROJECT_SOURCE_DIR}/ui/resources/icons/zor-html.ico)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${zor_manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES OBJECT_DEPENDS "${zor_manifest};${zor_icon}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
