# Debian packages, one per install component: `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (see docs/packages.md; cpack refuses another). dpkg-shlibdeps
# computes each package's dependencies on system libraries; dependencies between our own
# packages follow the components'. Each package carries the licence and the changelog (cmake/PackageMetadata.cmake).
# The default maintainer has no real address, which lintian reports: give a real one.
set(KMR_PACKAGE_MAINTAINER "KMR4150 Linux software <kmr4150@localhost>" CACHE STRING
    "Maintainer of the Debian packages, \"Name <address>\"; it also signs their changelog")

set(CPACK_PACKAGE_NAME kmr4150)
set(CPACK_PACKAGE_VENDOR "KMR4150")
set(CPACK_PACKAGE_CONTACT "${KMR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The version is the project's; the Debian revision is the changelog's newest entry's.
kmr_changelog_debian_revision(CPACK_DEBIAN_PACKAGE_RELEASE)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_KMR_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/debian/CPackProjectConfig.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian/DropLdconfigScripts.cmake")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# A shlibs file, so that packages built against libKMR4150_MCU_Update.so.1 get their dependency
# on libkmr4150-mcu-update1 computed too. CPack sets this for every package; the simulated
# board's unversioned libKMR4150.so is left out of it (with a note from CPack).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The utility needs a libKMR4150.so, which no Debian package provides: dpkg-shlibdeps finds
# the simulated board's here, learns that no package owns it and leaves it out of the
# dependencies (the vendor's library, or kmr4150-simulators, provides it on the machine).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/device")

set(CPACK_COMPONENTS_ALL Utility Simulators Tools Library Development DeviceDevelopment)
if(TARGET kmr_ansible_collection)
  list(APPEND CPACK_COMPONENTS_ALL Ansible)
endif()
if(TARGET kmr4150-mender)
  list(APPEND CPACK_COMPONENTS_ALL Mender)
endif()

set(CPACK_DEBIAN_UTILITY_PACKAGE_NAME kmr4150-utility)
set(CPACK_DEBIAN_UTILITY_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_UTILITY_PACKAGE_SUGGESTS kmr4150-simulators)
set(CPACK_COMPONENT_UTILITY_DESCRIPTION "setup program for the KMR4150 vehicle computer
KMR4150_Utility shows the state of the KMR4150 board and changes the settings
of its MCU (power, ignition, radios, inputs and outputs, watchdog,
accelerometer, tracker, backup battery, PoE). It needs the board's device
library libKMR4150.so; kmr4150-simulators provides a simulated board to try
it without the vehicle computer.")

set(CPACK_DEBIAN_SIMULATORS_PACKAGE_NAME kmr4150-simulators)
set(CPACK_DEBIAN_SIMULATORS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_SIMULATORS_DEPENDS Utility)
set(CPACK_COMPONENT_SIMULATORS_DESCRIPTION "simulated KMR4150 board and MCU
A simulated board (a libKMR4150.so of its own, kept off the library path)
with the launcher kmr4150-utility-simulated and its desktop entry, and
kmr4150-mcu-sim, a simulated MCU on a pseudo-terminal for trying the
firmware updater, and kmr4150-board, which raises the simulated board's
alarms and sleep key in a running program.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kmr4150-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "command-line tools for the KMR4150 vehicle computer
kmr4150-mcu-update replaces the firmware of the KMR4150's MCU over its
serial line; kmr4150-settings dumps a board's settings to a JSON profile
and applies profiles to other boards, for setting up fleets; kmr4150-status
reports the board's live values as JSON, text or Prometheus metrics, and
its systemd timer keeps them in a node-exporter textfile.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS prometheus-node-exporter)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkmr4150-mcu-update1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The loader cache is refreshed through dpkg's ldconfig trigger, as Debian does it.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/triggers")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "KMR4150 MCU firmware update library
libKMR4150_MCU_Update replaces the firmware of the KMR4150's MCU over its
serial line, one step per call so that a client can show progress.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkmr4150-mcu-update-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "KMR4150 MCU firmware update library - development files
The header KMR4150_MCU_Update.h, the link library, the pkg-config file
kmr4150-mcu-update and the CMake package KMR4150_MCU_Update.")

set(CPACK_DEBIAN_DEVICEDEVELOPMENT_PACKAGE_NAME kmr4150-device-dev)
set(CPACK_DEBIAN_DEVICEDEVELOPMENT_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEVICEDEVELOPMENT_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DEVICEDEVELOPMENT_DESCRIPTION "KMR4150 device library - header
KMR4150.h declares the functions of the KMR4150 device library libKMR4150.so,
for programs written against it.")

# The collection runs on the controller; its roles run kmr4150-tools' commands on the vehicles.
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_NAME kmr4150-ansible)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_DEPENDS "ansible-core (>= 2.14) | ansible (>= 7)")
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_RECOMMENDS minisign)
set(CPACK_COMPONENT_ANSIBLE_DESCRIPTION "Ansible collection for fleets of KMR4150 vehicle computers
The collection kmr4150.fleet applies settings profiles to a fleet's
vehicles (role settings) and rolls MCU firmware out in batches (role
firmware): the image's minisign signature is checked on the controller,
each vehicle is skipped on proof that its MCU runs the image, check mode
tells what would be done, and each run's reports are kept.")

# The update modules run on the vehicle, under Debian's Mender client; the artifacts are made on
# the operator's machine, with mender-artifact and minisign.
set(CPACK_DEBIAN_MENDER_PACKAGE_NAME kmr4150-mender)
set(CPACK_DEBIAN_MENDER_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_MENDER_DEPENDS Tools)
set(CPACK_DEBIAN_MENDER_PACKAGE_DEPENDS "mender-client (>= 3.4)")
set(CPACK_DEBIAN_MENDER_PACKAGE_RECOMMENDS "mender-artifact (>= 3.9), minisign")
set(CPACK_COMPONENT_MENDER_DESCRIPTION "Mender update modules for KMR4150 vehicle computers
For vehicles that are seldom online: the update modules kmr4150-mcu-firmware
(MCU firmware through kmr4150-mcu-update, with its signature checks and a
rollback to the image the MCU ran before) and kmr4150-settings (settings
profiles through kmr4150-settings, rolled back to the board's earlier
settings), the inventory script mender-inventory-kmr4150, and
kmr4150-mender-artifact, which makes their artifacts.")

include(${CMAKE_CURRENT_LIST_DIR}/PackageMetadata.cmake)
foreach(_kmr_component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${_kmr_component} _kmr_upper)
  kmr_install_package_metadata(${_kmr_component} ${CPACK_DEBIAN_${_kmr_upper}_PACKAGE_NAME})
endforeach()

include(CPack)
