# pronix_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <l...>])
# Builds one GoogleTest executable, with the shared test support of
# testing/, and registers each of its tests with CTest, with the labels
# given (slow: left out of the debug suite, run by the slow preset).
function(pronix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pronix_testing GTest::gtest
    GTest::gtest_main)
  # Tests reach the units' own headers as well as the public ones.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(properties)
  if(ARG_LABELS)
    set(properties PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 ${properties})
endfunction()
