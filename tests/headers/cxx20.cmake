# Fails unless, compiled as C++17 by the build's compiler and by both g++
# and clang++, each installed header included alone gives exactly one
# error, pronix's own: that pronix needs C++20; and a caller's unit that
# includes them all and uses their names gets that line first and then no
# error from inside them, only its own. Inputs: CXX,
# HEADERS (the headers' names, as <pronix/NAME> takes them), INCLUDE (the
# include directories), DIR (for the translation units).
set(flags)
foreach(dir IN LISTS INCLUDE)
  list(APPEND flags "-I${dir}")
endforeach()
set(compilers "${CXX}")
foreach(name IN ITEMS g++ clang++)
  find_program(compiler ${name} NO_CACHE)
  if(NOT compiler)
    message(FATAL_ERROR "${name} is not installed (tools/install-deps installs it)")
  endif()
  list(APPEND compilers "${compiler}")
  unset(compiler)
endforeach()
list(REMOVE_DUPLICATES compilers)

set(units)
set(all "")
foreach(header IN LISTS HEADERS)
  set(unit "${DIR}/${header}.cpp")
  file(WRITE "${unit}" "#include <pronix/${header}>\n")
  list(APPEND units "${unit}")
  string(APPEND all "#include <pronix/${header}>\n")
endforeach()
# A caller of every library: its uses of their names are its own errors.
set(caller "${DIR}/caller.cpp")
file(WRITE "${caller}" "${all}
int main() {
  pronix::base::Error error;
  imprex::InitFlags();
  return pronix::New().empty() && error.ok();
}
")

# The errors that compiling <unit> as C++17 gives, one a line, in <out>.
function(errors compiler unit out)
  execute_process(COMMAND "${compiler}" -std=c++17 -fsyntax-only ${flags} "${unit}"
    RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_VARIABLE output)
  if(status EQUAL 0)
    message(FATAL_ERROR "${compiler}: ${unit} compiled as C++17")
  endif()
  string(REGEX MATCHALL "[^\n]*error: [^\n]*" lines "${output}")
  set(${out} "${lines}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(compiler IN LISTS compilers)
  foreach(unit IN LISTS units)
    errors("${compiler}" "${unit}" lines)
    list(LENGTH lines count)
    if(NOT count EQUAL 1 OR NOT lines MATCHES "pronix needs C\\+\\+20")
      message(FATAL_ERROR "${compiler}: ${unit} as C++17 gives ${count} errors, not pronix's one:\n${output}")
    endif()
  endforeach()
  errors("${compiler}" "${caller}" lines)
  list(GET lines 0 first)
  list(REMOVE_AT lines 0)
  set(theirs "${lines}")
  list(FILTER theirs EXCLUDE REGEX "^${caller}:")
  if(NOT first MATCHES "pronix needs C\\+\\+20" OR theirs)
    message(FATAL_ERROR "${compiler}: ${caller} as C++17 gives errors other than pronix's first one and its own:\n${output}")
  endif()
endforeach()
