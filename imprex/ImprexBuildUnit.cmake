# imprex_add_build_unit(TARGET <target> PACKAGE <name> CHANGELOG <file>)
#
# Adds to <target> a generated unit, build_imprex.cpp, whose start-up code
# installs the build record: the package name, the source revision and the
# changelog's version. The unit is rewritten at every build, but only when
# its bytes change, so an unchanged tree rebuilds nothing. The revision is
# read from git at build time; a tree without git uses IMPREX_REVISION.
set(IMPREX_REVISION "0000000" CACHE STRING
  "Revision stamped into build units when the source tree is not a git checkout")

# The program that writes the unit. It lies next to this file, in the
# source tree and in the installed CMake package alike; a caller may point
# it elsewhere before including this file.
if(NOT DEFINED IMPREX_BUILD_UNIT_WRITER)
  set(IMPREX_BUILD_UNIT_WRITER "${CMAKE_CURRENT_LIST_DIR}/write_build_unit.cmake")
endif()

function(imprex_add_build_unit)
  cmake_parse_arguments(ARG "" "TARGET;PACKAGE;CHANGELOG" "" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_PACKAGE OR NOT ARG_CHANGELOG)
    message(FATAL_ERROR "imprex_add_build_unit needs TARGET, PACKAGE and CHANGELOG")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_imprex")
  set(out "${dir}/build_imprex.cpp")
  find_package(Git QUIET)
  add_custom_target(${ARG_TARGET}_build_imprex
    COMMAND ${CMAKE_COMMAND}
      "-DPACKAGE=${ARG_PACKAGE}"
      "-DCHANGELOG=${ARG_CHANGELOG}"
      "-DOUTPUT=${out}"
      "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
      "-DGIT=${GIT_EXECUTABLE}"
      "-DFALLBACK_REVISION=${IMPREX_REVISION}"
      -P "${IMPREX_BUILD_UNIT_WRITER}"
    BYPRODUCTS "${out}"
    COMMENT "Stamping the build record of ${ARG_TARGET}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE "${out}")
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_build_imprex)
endfunction()
