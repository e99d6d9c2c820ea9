# Fails unless each installed header, included alone by a translation unit
# compiled as C++17, stops the compile with pronix's own message first:
# that pronix needs C++20. Inputs: CXX, HEADERS (the headers' names, as
# <pronix/NAME> takes them), INCLUDE (the include directories), DIR (for
# the translation units).
set(flags)
foreach(dir IN LISTS INCLUDE)
  list(APPEND flags "-I${dir}")
endforeach()
foreach(header IN LISTS HEADERS)
  set(unit "${DIR}/${header}.cpp")
  file(WRITE "${unit}" "#include <pronix/${header}>\n")
  execute_process(COMMAND "${CXX}" -std=c++17 -fsyntax-only ${flags} "${unit}"
    RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_VARIABLE error)
  string(REGEX MATCH "error: [^\n]*" first "${error}")
  if(status EQUAL 0 OR NOT first MATCHES "pronix needs C\\+\\+20")
    message(FATAL_ERROR "<pronix/${header}> as C++17: status ${status}, first error \"${first}\":\n${error}")
  endif()
endforeach()
