# imprex_add_build_unit(TARGET <target> PACKAGE <name> CHANGELOG <file>)
#
# Adds to <target> a generated unit, build_imprex.cpp, whose start-up code
# installs the build record: the package name, the source revision and the
# version that the changelog states. At every build the revision is read
# from git and imprex-gen fills the package's template; the unit is
# rewritten only when its bytes change, so an unchanged tree rebuilds
# nothing. A tree without git uses IMPREX_REVISION. A changelog without a
# version, or values that cannot stand in the unit, fail the build.
#
# The same file serves the pronix tree, a parent that adds that tree with
# add_subdirectory or FetchContent, and the installed package; the function
# is called from the caller's directories, so it reaches its script through
# the folder it was defined in and the generator through the target
# pronix::imprex_gen (an alias in the tree, imported when installed), never
# through variables of the directory that included this file.
set(IMPREX_REVISION "0000000" CACHE STRING
  "Revision stamped into build units when the source tree is not a git checkout")

function(imprex_add_build_unit)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;PACKAGE;CHANGELOG" "")
  if(DEFINED ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "imprex_add_build_unit: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  # A package may be named n or Off, which if() reads as false.
  foreach(keyword IN ITEMS TARGET PACKAGE CHANGELOG)
    if(NOT DEFINED ARG_${keyword} OR ARG_${keyword} STREQUAL "")
      message(FATAL_ERROR "imprex_add_build_unit needs TARGET, PACKAGE and CHANGELOG, each with a value")
    endif()
  endforeach()
  if(NOT TARGET "${ARG_TARGET}")
    message(FATAL_ERROR "imprex_add_build_unit: no target named ${ARG_TARGET}")
  endif()
  if(NOT TARGET pronix::imprex_gen)
    message(FATAL_ERROR "imprex_add_build_unit needs the target pronix::imprex_gen: find_package(pronix) or add the pronix tree first")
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
    COMMAND "${CMAKE_COMMAND}"
      "-DOUTPUT=${revision}"
      "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
      "-DTREE=${CMAKE_SOURCE_DIR}"
      "-DGIT=${GIT_EXECUTABLE}"
      "-DFALLBACK_REVISION=${IMPREX_REVISION}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/revision.cmake"
    COMMAND "$<TARGET_FILE:pronix::imprex_gen>"
      --package "${ARG_PACKAGE}"
      --revision-file "${revision}"
      --changelog "${changelog}"
      --output "${out}"
    BYPRODUCTS "${out}" "${revision}"
    COMMENT "Writing the build unit of ${ARG_TARGET} from ${changelog}"
    VERBATIM)
  # The generator must be built first when it is built here; an imported
  # one already is.
  get_target_property(generator pronix::imprex_gen ALIASED_TARGET)
  if(generator)
    add_dependencies(${ARG_TARGET}_build_imprex "${generator}")
  endif()
  target_sources(${ARG_TARGET} PRIVATE "${out}")
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_build_imprex)
endfunction()
