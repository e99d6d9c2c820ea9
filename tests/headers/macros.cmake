# Fails if the installed headers, all included in HEADERS, define a macro
# without the PRONIX_ prefix that the standard library does not define
# itself. Inputs: CXX, HEADERS, INCLUDE (the include directories).
function(macros out)
  execute_process(COMMAND "${CXX}" -std=c++20 -dM -E ${ARGN}
    OUTPUT_VARIABLE defines RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CXX} -dM -E ${ARGN}: ${error}")
  endif()
  string(REGEX MATCHALL "#define [A-Za-z_0-9]+" names "${defines}")
  list(TRANSFORM names REPLACE "^#define " "")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(flags)
foreach(dir IN LISTS INCLUDE)
  list(APPEND flags "-I${dir}")
endforeach()
get_filename_component(dir "${HEADERS}" DIRECTORY)
set(std "${dir}/standard_library.hpp")
file(WRITE "${std}" "#include <bits/stdc++.h>\n")
macros(ours ${flags} -x c++ "${HEADERS}")
macros(standard -x c++ "${std}")
list(REMOVE_ITEM ours ${standard})
list(FILTER ours EXCLUDE REGEX "^PRONIX_")
if(ours)
  message(FATAL_ERROR "the installed headers define these macros: ${ours}")
endif()
