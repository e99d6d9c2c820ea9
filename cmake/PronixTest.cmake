# pronix_add_test(<name> SOURCES <files...> LIBS <targets...>
#                 [LABELS <labels...>] [SLOW <Suite.Test...>]
#                 [NATIVE_ONLY <Suite.Test...>] [UNSANITIZED <Suite.Test...>])
# Builds one GoogleTest executable, with the shared test support of
# testing/, and registers each of its tests with CTest, with the labels
# given. The tests named after a keyword get its label too, where they are
# defined, and the presets choose by label:
#   SLOW         slow: large inputs, many processes; the debug suite leaves
#                them out and the slow preset runs them, so the suite a
#                developer runs after each change stays quick;
#   NATIVE_ONLY  native_only: what qemu-user cannot host, which the cross
#                test leaves out (the comment at the test says why);
#   UNSANITIZED  unsanitized: what the sanitizers cannot run, which the
#                asan preset leaves out (the test says why).
function(pronix_add_test name)
  set(kinds SLOW NATIVE_ONLY UNSANITIZED)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;${kinds}" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pronix_testing GTest::gtest
    GTest::gtest_main)
  # Tests reach the units' own headers as well as the public ones.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Each named test's labels, and the tests grouped by the labels they
  # have: one discovery for each group, one for the rest.
  set(named)
  foreach(kind IN LISTS kinds)
    string(TOLOWER ${kind} label)
    foreach(test IN LISTS ARG_${kind})
      list(APPEND "labels_of_${test}" ${label})
      list(APPEND named ${test})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES named)
  set(groups)
  foreach(test IN LISTS named)
    list(JOIN "labels_of_${test}" "+" group)
    list(APPEND groups ${group})
    list(APPEND "tests_of_${group}" ${test})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  set(rest)
  if(named)
    list(JOIN named ":" filter)
    set(rest TEST_FILTER "-${filter}")
  endif()
  _pronix_discover(${name} 0 "${ARG_LABELS}" ${rest})
  set(index 0)
  foreach(group IN LISTS groups)
    math(EXPR index "${index} + 1")
    string(REPLACE "+" ";" labels "${group}")
    list(JOIN "tests_of_${group}" ":" filter)
    _pronix_discover(${name} ${index} "${labels};${ARG_LABELS}" TEST_FILTER "${filter}")
  endforeach()
endfunction()

# _pronix_discover(<target> <index> <labels> <options...>): the tests that
# GoogleTest's discovery finds in <target> with <options>, labelled
# <labels>. Discovery in CMake 3.25 passes its PROPERTIES on as a flat
# list, which splits a list of labels, so a file that CTest includes after
# the discovered tests sets them.
function(_pronix_discover target index labels)
  set(tests ${target}_${index}_TESTS)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30 TEST_LIST ${tests} ${ARGN})
  if(NOT labels)
    return()
  endif()
  list(FILTER labels EXCLUDE REGEX "^$")
  list(REMOVE_DUPLICATES labels)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_${index}_labels.cmake")
  file(WRITE "${file}" "if(${tests})
  set_tests_properties(\${${tests}} PROPERTIES LABELS \"${labels}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# pronix_find_tool(<var> <program> FOR <what needs it>)
# Finds a program that a test needs, in <var>. With PRONIX_REQUIRE_TOOLS
# (on under CI=true), its absence stops the configure with one line;
# elsewhere <var> is false, the caller leaves the tests out or lets them
# skip, and the configure says so.
function(pronix_find_tool var program)
  cmake_parse_arguments(ARG "" "FOR" "" ${ARGN})
  find_program(${var} ${program})
  if(${var})
    return()
  endif()
  if(PRONIX_REQUIRE_TOOLS)
    message(FATAL_ERROR "${program} not found, which ${ARG_FOR} needs (tools/install-deps installs it)")
  endif()
  message(STATUS "${program} not found: ${ARG_FOR} will not run")
endfunction()
