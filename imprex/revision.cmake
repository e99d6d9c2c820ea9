# Writes the abbreviated revision of the source tree, followed by a line
# break, to OUTPUT; run by imprex_add_build_unit at every build, so a new
# commit shows without a new configure. A tree that is not a git checkout
# gets FALLBACK_REVISION. Inputs: OUTPUT, SOURCE_DIR, GIT,
# FALLBACK_REVISION.

set(revision "${FALLBACK_REVISION}")
if(GIT)
  # The tree counts as a checkout only when git tracks its own build file:
  # a tarball unpacked inside some other repository must not take that
  # repository's revision.
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-files --error-unmatch -- CMakeLists.txt
    RESULT_VARIABLE tracked OUTPUT_QUIET ERROR_QUIET)
  if(tracked EQUAL 0)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse HEAD
      OUTPUT_VARIABLE head RESULT_VARIABLE git_result ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(git_result EQUAL 0)
      string(SUBSTRING "${head}" 0 7 revision)
    endif()
  endif()
endif()

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${revision}\n")
  file(WRITE "${OUTPUT}" "${revision}\n")
endif()
