# find_package(KMR4150_MCU_Update) gives the imported target KMR4150_MCU_Update::KMR4150_MCU_Update,
# the shared library with its header directory.
include("${CMAKE_CURRENT_LIST_DIR}/KMR4150_MCU_UpdateTargets.cmake")
