# Writes the build unit; run by imprex_add_build_unit at build time.
# Inputs: PACKAGE, CHANGELOG, OUTPUT, SOURCE_DIR, GIT, FALLBACK_REVISION.

set(revision "${FALLBACK_REVISION}")
if(GIT)
  # Only a checkout of this very tree counts, not one that happens to
  # contain it.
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

file(READ "${CHANGELOG}" changelog)
if(NOT changelog MATCHES "## \\[([^\n]*)\\]")
  message(FATAL_ERROR "${CHANGELOG}: No version found, missing \"## [VERSION]\" line")
endif()
set(version "${CMAKE_MATCH_1}")

file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT [==[
// Generated at build time; do not edit.
#include "imprex/flags.hpp"

[[gnu::constructor]] static void install() {
    static imprex::Imprex s{
	    .Package = "@PACKAGE@",
	    .Revision = "@revision@",
	    .ChangelogVersion = "@version@",
    };
    imprex::Use(s);
}
]==] @ONLY)
