# Runs PROGRAM (new_at_start_up_program.cpp) twice, through EMULATOR when
# one is given, and checks that the words its global initialiser made
# with New() are of the shape it asked for and differ: the source was
# seeded before the program's own initialisers ran.
# Inputs: PROGRAM, EMULATOR (a list, maybe empty).
cmake_policy(VERSION 3.25)

foreach(run 1 2)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}"
    OUTPUT_VARIABLE word${run} ERROR_VARIABLE err RESULT_VARIABLE status
    TIMEOUT 30)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} of ${PROGRAM}: ${status} ${err}")
  endif()
  if(NOT word${run} MATCHES "^[a-z][a-z][a-z][a-z][a-z][a-z][0-9]+$")
    message(FATAL_ERROR "run ${run} made \"${word${run}}\"")
  endif()
  string(LENGTH "${word${run}}" length)
  if(NOT length EQUAL 18)
    message(FATAL_ERROR "run ${run} made \"${word${run}}\"")
  endif()
endforeach()
if(word1 STREQUAL word2)
  message(FATAL_ERROR "two runs made the same word, \"${word1}\": the "
    "source was not seeded before the program's initialiser")
endif()
