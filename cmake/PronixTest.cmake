# pronix_add_test(<name> SOURCES <files...> LIBS <targets...>
#                 [LABELS <labels...>])
# Builds one GoogleTest executable, with the shared test support of
# testing/, and registers each of its tests with CTest under the labels
# given. A test has the labels of the executable that holds it, so a test
# that the quick suite or some build must leave out goes in an executable
# of its kind, <folder>_<label>_test, from files *_<label>_test.cpp beside
# the unit; the executable's registration says why. The labels, and the
# test presets that choose by them (CMakePresets.json):
#   slow         over a third of a second, or builds or configures another
#                tree: the quick suite (debug) leaves it out, slow runs it;
#   native_only  what qemu-user cannot host, which the cross test leaves
#                out (cross-libraries);
#   unsanitized  what the sanitizers cannot run, which asan leaves out;
#   tree         checks the developer's tree rather than what is built,
#                which the package build leaves out (deb).
function(pronix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "_(slow|native_only|unsanitized)_test\\.cpp$"
        AND NOT CMAKE_MATCH_1 IN_LIST ARG_LABELS)
      message(FATAL_ERROR "${name}: ${source} is a ${CMAKE_MATCH_1} test, in an executable without that label")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pronix_testing GTest::gtest
    GTest::gtest_main)
  # Tests reach the units' own headers as well as the public ones.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(tests ${name}_TESTS)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_LIST ${tests})
  set_property(GLOBAL APPEND PROPERTY PRONIX_TEST_EXECUTABLES ${name})
  set_property(TARGET ${name} PROPERTY PRONIX_TEST_LABELS "${ARG_LABELS}")
  if(NOT ARG_LABELS)
    return()
  endif()
  # Discovery in CMake 3.25 passes its PROPERTIES on as a flat list, which
  # splits a list of labels, so a file that CTest includes after the
  # discovered tests sets them.
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${file}" "if(${tests})
  set_tests_properties(\${${tests}} PROPERTIES LABELS \"${ARG_LABELS}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# pronix_write_test_programs(): writes each test executable of
# pronix_add_test into test_programs.txt at the top of the build tree, one
# a line: its path, a tab, its labels. Called once every folder has added
# its tests (tests/registration).
function(pronix_write_test_programs)
  get_property(names GLOBAL PROPERTY PRONIX_TEST_EXECUTABLES)
  set(lines "")
  foreach(name IN LISTS names)
    get_target_property(labels ${name} PRONIX_TEST_LABELS)
    string(APPEND lines "$<TARGET_FILE:${name}>\t${labels}\n")
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/test_programs.txt" CONTENT "${lines}")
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
