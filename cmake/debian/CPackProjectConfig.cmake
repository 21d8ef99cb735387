# Read by cpack before it makes the packages (CPACK_PROJECT_CONFIG_FILE).

# The Debian layout, with the libraries and the pkg-config file in lib/<multiarch>, is chosen
# when the build is configured for /usr; a build for another prefix keeps them in lib/.
if(NOT CPACK_KMR_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "Debian packages are made from a build configured with "
                      "-DCMAKE_INSTALL_PREFIX=/usr; this one is for ${CPACK_KMR_INSTALL_PREFIX}")
endif()

# The packages' changelog is signed by their maintainer, also one given to cpack with -D.
set(CPACK_CUSTOM_INSTALL_VARIABLES "KMR_PACKAGE_MAINTAINER=${CPACK_PACKAGE_CONTACT}")
