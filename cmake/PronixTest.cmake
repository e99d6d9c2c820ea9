# pronix_add_test(<name> SOURCES <files...> LIBS <targets...>
#                 [LABELS <labels...>] [SLOW <Suite.Test...>])
# Builds one GoogleTest executable, with the shared test support of
# testing/, and registers each of its tests with CTest, with the labels
# given. The tests named after SLOW (large inputs, many processes) get the
# label slow: the debug suite leaves them out and the slow preset runs
# them, so the suite a developer runs after each change stays quick.
function(pronix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;SLOW" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pronix_testing GTest::gtest
    GTest::gtest_main)
  # Tests reach the units' own headers as well as the public ones.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(quick)
  if(ARG_LABELS)
    set(quick PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SLOW)
    list(JOIN ARG_SLOW ":" slow)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_FILTER "-${slow}"
      ${quick})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_FILTER "${slow}"
      PROPERTIES LABELS "slow;${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 ${quick})
  endif()
endfunction()
