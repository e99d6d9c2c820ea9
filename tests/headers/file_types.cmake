# Fails if the installed headers, all included in HEADERS, name off_t,
# time_t or a type built on them: their sizes follow _FILE_OFFSET_BITS
# and _TIME_BITS on 32-bit processors, which pronix's build sets and a
# caller's need not, so the interface must not depend on them. The
# system's headers, those that pronix's include among them, come first, and the names are poisoned before pronix's
# headers are read. Inputs: CXX, HEADERS, INCLUDE (the include
# directories), DIR (for the translation unit).
set(flags)
foreach(dir IN LISTS INCLUDE)
  list(APPEND flags "-I${dir}")
endforeach()
set(types off_t off64_t __off_t __off64_t loff_t time_t time64_t __time_t
  __time64_t timespec timeval itimerspec stat stat64 rlim_t rlimit ino_t
  blkcnt_t fpos_t)
list(JOIN types " " poisoned)
# The standard headers that pronix's headers include, read first.
file(STRINGS "${HEADERS}" ours REGEX "^#include <pronix/")
set(standard)
foreach(line IN LISTS ours)
  string(REGEX REPLACE "^#include <(.*)>$" "\\1" header "${line}")
  foreach(dir IN LISTS INCLUDE)
    if(EXISTS "${dir}/${header}")
      file(STRINGS "${dir}/${header}" lines REGEX "^#include <")
      list(APPEND standard ${lines})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES standard)
list(JOIN standard "\n" standard)
set(unit "${DIR}/file_types.cpp")
file(WRITE "${unit}" "${standard}
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#pragma GCC poison ${poisoned}
#include \"${HEADERS}\"
")
execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${flags} "${unit}"
  RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed headers name a type whose size the build's _FILE_OFFSET_BITS or _TIME_BITS sets (${poisoned}):\n${error}")
endif()
