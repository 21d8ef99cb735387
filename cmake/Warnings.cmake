# The warnings we hold our own code to, set per target.
#
# -Werror only behind KMR_WARNINGS_AS_ERRORS: tools/test.sh turns it on, so our own compiler
# holds the tree to zero warnings, while a user's build with another compiler, whose newer
# warnings we have not seen yet, still succeeds.
option(KMR_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (tools/test.sh turns this on)" OFF)

set(KMR_WARNING_OPTIONS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wcast-align
    "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Wold-style-cast;-Woverloaded-virtual>")
# GCC 12 warns falsely in optimised builds where it inlines std::string: of an overlapping
# memcpy in an assignment or append of a literal (GCC bug 105329), and of strings in an array
# of aggregates as maybe uninitialised. Unoptimised builds, the tests', keep both warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KMR_WARNING_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-Wno-restrict;-Wno-maybe-uninitialized>")
endif()

# kmr_target_warnings(target): our warning set (and -Werror when asked for) on one target.
# Calling it again on the same target adds nothing.
function(kmr_target_warnings target)
  get_target_property(_done ${target} KMR_WARNINGS_SET)
  if(_done)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${KMR_WARNING_OPTIONS})
  if(KMR_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  set_target_properties(${target} PROPERTIES KMR_WARNINGS_SET TRUE)
endfunction()

# kmr_warnings_for_directory(dir): kmr_target_warnings on every target that compiles code in
# `dir` and the directories below it that hold our sources. The top-level CMakeLists.txt calls
# it once, last, so a target added anywhere in the tree gets the warnings without a call of its
# own.
function(kmr_warnings_for_directory dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      kmr_target_warnings(${_target})
    endif()
  endforeach()
  get_property(_subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdirectory IN LISTS _subdirectories)
    # Only our own sources: code fetched from elsewhere keeps its own warning set.
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${_subdirectory}" NORMALIZE _ours)
    if(_ours)
      kmr_warnings_for_directory(${_subdirectory})
    endif()
  endforeach()
endfunction()
