# imprex_add_build_unit(TARGET <target> PACKAGE <name> CHANGELOG <file>)
#
# Adds to <target> a generated unit, build_imprex.cpp, whose start-up code
# installs the build record: the package name, the source revision and the
# version that the changelog states. At every build the revision is read
# from git and imprex-gen fills the package's template; the unit is
# rewritten only when its bytes change, so an unchanged tree rebuilds
# nothing. A tree without git uses IMPREX_REVISION. A changelog without a
# version, or values that cannot stand in the unit, fail the build.
set(IMPREX_REVISION "0000000" CACHE STRING
  "Revision stamped into build units when the source tree is not a git checkout")
set(_imprex_revision_script "${CMAKE_CURRENT_LIST_DIR}/revision.cmake")

# The generator that writes the unit: this project's own target when built
# here, the installed pronix::imprex_gen when used from the CMake package.
if(NOT DEFINED IMPREX_GEN)
  set(IMPREX_GEN pronix_imprex_gen)
endif()

function(imprex_add_build_unit)
  cmake_parse_arguments(ARG "" "TARGET;PACKAGE;CHANGELOG" "" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_PACKAGE OR NOT ARG_CHANGELOG)
    message(FATAL_ERROR "imprex_add_build_unit needs TARGET, PACKAGE and CHANGELOG")
  endif()
  get_filename_component(changelog "${ARG_CHANGELOG}" ABSOLUTE
    BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_imprex")
  set(out "${dir}/build_imprex.cpp")
  set(revision "${dir}/revision")
  file(MAKE_DIRECTORY "${dir}")
  find_package(Git QUIET)
  # Two steps, so that a refusal of imprex-gen reaches the build log as
  # its own one line.
  add_custom_target(${ARG_TARGET}_build_imprex
    COMMAND ${CMAKE_COMMAND}
      "-DOUTPUT=${revision}"
      "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
      "-DTREE=${CMAKE_SOURCE_DIR}"
      "-DGIT=${GIT_EXECUTABLE}"
      "-DFALLBACK_REVISION=${IMPREX_REVISION}"
      -P "${_imprex_revision_script}"
    COMMAND ${IMPREX_GEN}
      --package "${ARG_PACKAGE}"
      --revision-file "${revision}"
      --changelog "${changelog}"
      --output "${out}"
    BYPRODUCTS "${out}" "${revision}"
    COMMENT "Writing the build unit of ${ARG_TARGET} from ${changelog}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE "${out}")
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_build_imprex)
endfunction()
