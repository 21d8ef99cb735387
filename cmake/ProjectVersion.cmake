# The project version as the commands print it for --version. project() in CMakeLists.txt is
# the one place it is set; the packages, the pkg-config file and the manual pages take it too.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProjectVersion.h.in ${PROJECT_BINARY_DIR}/generated/ProjectVersion.h
               @ONLY)
add_library(kmr_project_version INTERFACE)
target_include_directories(kmr_project_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
