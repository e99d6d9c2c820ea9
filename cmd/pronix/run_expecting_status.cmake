# cmake -DSTATUS=<n> -P run_expecting_status.cmake -- <command> [args...]
#
# Runs the command and passes only when it exits with STATUS. A memory
# checker wrapped around a command that is meant to exit non-zero reports
# its findings through a status of its own, which this tells apart.
set(command)
set(collect FALSE)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(collect AND i LESS CMAKE_ARGC)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(collect TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "run_expecting_status: no command after --")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT "${result}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exited with ${result}, expected ${STATUS}")
endif()
