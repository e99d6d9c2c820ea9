# pronix_changelog_version(<changelog> <out-var>)
#
# Sets <out-var> to the version that <changelog> states, read as the
# changelog reader of changelog/changelog.cpp reads it: the text between
# "## [" and the last "]" of the first line that has both. Leaves <out-var>
# undefined when no line has. CMake reads the file as UTF-8 text and drops
# carriage returns, so a line ending in CRLF reads as the reader reads it.
# tests/version checks that the two readings agree.
#
# Run as a script, `cmake -DCHANGELOG=<file> -P ChangelogVersion.cmake`
# prints that version with no line break, or the reader's message and
# fails when there is none: the scripts that need a changelog's version
# ask this.
function(pronix_changelog_version changelog out)
  file(STRINGS "${changelog}" line REGEX "## \\[(.*)\\]" LIMIT_COUNT 1
    ENCODING UTF-8)
  if(line MATCHES "## \\[(.*)\\]")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    unset(${out} PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  pronix_changelog_version("${CHANGELOG}" version)
  if(NOT DEFINED version)
    message(FATAL_ERROR "${CHANGELOG}: No version found, missing \"## [VERSION]\" line")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo_append "${version}")
endif()
