# What Debian wants in every package: in usr/share/doc/<package> the licence as a
# machine-readable copyright file, made from LICENSE, and changelog.Debian.gz, made from the
# project's changelog (cmake/DebianChangelog.cmake) and signed by the packages' maintainer; and
# lintian's overrides for what does not apply to packages made outside Debian.
set(_kmr_debian_dir "${PROJECT_BINARY_DIR}/debian")

# LICENSE's copyright line and its text, in the copyright file's format: each line indented
# by one space, an empty line written as " .".
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                                "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _kmr_license)
if(NOT _kmr_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER' followed by the licence")
endif()
set(KMR_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" KMR_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" KMR_LICENSE_TEXT "${KMR_LICENSE_TEXT}")
string(REPLACE "\n" "\n " KMR_LICENSE_TEXT " ${KMR_LICENSE_TEXT}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in" "${_kmr_debian_dir}/copyright" @ONLY)

# kmr_install_package_metadata(component package): the copyright file and the changelog into
# share/doc/<package>, the overrides into share/lintian/overrides/<package>, with the component.
# The overrides are those of every package, followed by cmake/debian/<package>.lintian-overrides
# where one exists.
# The changelog is written at install time, so that cpack signs it with the maintainer it gives
# the package (cmake/debian/CPackProjectConfig.cmake); `cmake --install` signs it with
# KMR_PACKAGE_MAINTAINER.
function(kmr_install_package_metadata component package)
  set(_docdir "${CMAKE_INSTALL_DATADIR}/doc/${package}")
  set(_changelog "${_kmr_debian_dir}/${package}/changelog.Debian")
  install(FILES "${_kmr_debian_dir}/copyright" DESTINATION "${_docdir}" COMPONENT ${component})
  install(CODE "
    if(NOT DEFINED KMR_PACKAGE_MAINTAINER)
      set(KMR_PACKAGE_MAINTAINER [==[${KMR_PACKAGE_MAINTAINER}]==])
    endif()
    configure_file([==[${KMR_CHANGELOG}]==] [==[${_changelog}]==] @ONLY)
    execute_process(COMMAND gzip -9 -n -f [==[${_changelog}]==] RESULT_VARIABLE _kmr_gzip)
    if(NOT _kmr_gzip EQUAL 0)
      message(FATAL_ERROR [==[gzip could not compress ${_changelog}]==])
    endif()"
    COMPONENT ${component})
  install(FILES "${_changelog}.gz" DESTINATION "${_docdir}" COMPONENT ${component})
  set(_overrides "${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides")
  set(_own_overrides "${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides")
  if(EXISTS "${_own_overrides}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                                    "${_overrides}" "${_own_overrides}")
    file(READ "${_overrides}" _common)
    file(READ "${_own_overrides}" _own)
    set(_overrides "${_kmr_debian_dir}/${package}/lintian-overrides")
    file(WRITE "${_overrides}" "${_common}${_own}")
  endif()
  install(FILES "${_overrides}" RENAME ${package}
          DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" COMPONENT ${component})
endfunction()
