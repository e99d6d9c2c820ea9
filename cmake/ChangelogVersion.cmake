# pronix_changelog_version(<changelog> <out-var>)
#
# Sets <out-var> to the version that <changelog> states, as the build's own
# reader reads it: the reader's sources are built, before anything else,
# into ${PROJECT_BINARY_DIR}/changelog-version, which is then run on the
# file. The scripts that need a changelog's version run the same program.
# Stops the configure when the reader fails. Needs <pronix/export.hpp>,
# written in the build tree, and the target PkgConfig::re2.
function(pronix_changelog_version changelog out)
  set(reader "${PROJECT_BINARY_DIR}/changelog-version")
  set(sources
    "${PROJECT_SOURCE_DIR}/changelog/changelog_version.cpp"
    "${PROJECT_SOURCE_DIR}/changelog/changelog.cpp"
    "${PROJECT_SOURCE_DIR}/changelog/parse_changelog.cpp"
    "${PROJECT_SOURCE_DIR}/base/read_file.cpp"
    "${PROJECT_SOURCE_DIR}/base/write.cpp")
  # Built again only when a source or header of it changes.
  set(hashed ${sources}
    "${PROJECT_SOURCE_DIR}/base/internal_api.hpp"
    "${PROJECT_BINARY_DIR}/include/pronix/export.hpp"
    "${PROJECT_SOURCE_DIR}/base/read_file.hpp"
    "${PROJECT_SOURCE_DIR}/base/write.hpp"
    "${PROJECT_SOURCE_DIR}/include/pronix/base.hpp"
    "${PROJECT_SOURCE_DIR}/include/pronix/changelog.hpp"
    "${PROJECT_SOURCE_DIR}/include/pronix/imprex.hpp")
  set(digest "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS}")
  foreach(file IN LISTS hashed)
    file(SHA256 "${file}" hash)
    string(APPEND digest ";${hash}")
  endforeach()
  string(SHA256 digest "${digest}")
  if(NOT EXISTS "${reader}" OR NOT PRONIX_CHANGELOG_READER_DIGEST STREQUAL digest)
    try_compile(built "${PROJECT_BINARY_DIR}/changelog-version.dir"
      SOURCES ${sources}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/include;${PROJECT_BINARY_DIR}/include;${PROJECT_SOURCE_DIR}"
      LINK_LIBRARIES PkgConfig::re2
      CXX_STANDARD 20
      CXX_STANDARD_REQUIRED ON
      OUTPUT_VARIABLE log
      COPY_FILE "${reader}")
    if(NOT built)
      message(FATAL_ERROR "building the changelog reader failed:\n${log}")
    endif()
    set(PRONIX_CHANGELOG_READER_DIGEST "${digest}" CACHE INTERNAL
      "What changelog-version was built from")
  endif()
  execute_process(COMMAND "${reader}" "${changelog}"
    OUTPUT_VARIABLE version ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  # A new version needs a new configure.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
  set(${out} "${version}" PARENT_SCOPE)
endfunction()
