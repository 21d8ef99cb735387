# Install layout (GNUInstallDirs) and the helper every installed command goes through.
#
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for the Debian layout (libraries in
# lib/<multiarch>); the default prefix /usr/local installs libraries into lib/.
include(GNUInstallDirs)

# The simulated board's libKMR4150.so lives here, off the linker's search path, so that it never
# takes the place of the vendor's library; kmr4150-utility-simulated puts it first.
set(KMR_SIMULATED_BOARD_LIBDIR "${CMAKE_INSTALL_LIBDIR}/kmr4150-simulated-board")

# Installed programs carry no RUNPATH (CMake's default): they find libKMR4150.so where the
# system keeps its libraries, never the simulated board of the build tree.

set(KMR_MAN_PAGE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/docs/man")

# kmr_install_man_page(name COMPONENT component): docs/man/<name>.1 with the project version
# filled in (@PROJECT_VERSION@), compressed as Debian keeps manual pages, into man1.
function(kmr_install_man_page name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  set(_source "${KMR_MAN_PAGE_SOURCE_DIR}/${name}.1")
  if(NOT EXISTS "${_source}")
    message(FATAL_ERROR "No manual page for ${name}: every installed command has one in docs/man/${name}.1")
  endif()
  set(_page "${PROJECT_BINARY_DIR}/man/${name}.1")
  configure_file("${_source}" "${_page}" @ONLY)
  set(_compressed "${_page}.gz")
  add_custom_command(OUTPUT "${_compressed}"
                     COMMAND gzip -9 -n -c "${_page}" > "${_compressed}"
                     DEPENDS "${_page}" VERBATIM)
  add_custom_target(kmr_man_page_${name} ALL DEPENDS "${_compressed}")
  install(FILES "${_compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${arg_COMPONENT})
endfunction()

# kmr_install_program(target COMPONENT component): the program into bin/ and its manual page
# docs/man/<program>.1 into man1. Components, each one Debian package (cmake/Packaging.cmake):
#   Utility     KMR4150_Utility                       kmr4150-utility
#   Tools       kmr4150-mcu-update, kmr4150-board...  kmr4150-tools
#   Simulators  kmr4150-mcu-sim, the simulated board  kmr4150-simulators
function(kmr_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  if(NOT arg_COMPONENT)
    message(FATAL_ERROR "kmr_install_program(${target}): COMPONENT is required")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${arg_COMPONENT})
  get_target_property(_program ${target} OUTPUT_NAME)
  if(NOT _program)
    set(_program ${target})
  endif()
  kmr_install_man_page(${_program} COMPONENT ${arg_COMPONENT})
endfunction()
