# Writes the abbreviated revision of the source tree, followed by a line
# break, to OUTPUT; run by imprex_add_build_unit at every build, so a new
# commit shows without a new configure. A tree that is not a git checkout
# gets FALLBACK_REVISION. Inputs: OUTPUT, SOURCE_DIR, GIT,
# FALLBACK_REVISION.

set(revision "${FALLBACK_REVISION}")
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel HEAD
    OUTPUT_VARIABLE git_out RESULT_VARIABLE git_result ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(git_result EQUAL 0)
    string(REPLACE "\n" ";" git_lines "${git_out}")
    list(GET git_lines 0 top)
    list(GET git_lines 1 head)
    get_filename_component(top "${top}" REALPATH)
    get_filename_component(src "${SOURCE_DIR}" REALPATH)
    string(FIND "${src}/" "${top}/" at)
    if(at EQUAL 0)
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
