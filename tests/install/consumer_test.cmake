# Installs the build tree into a stage inside the test's work directory,
# checks the installed files, then configures, builds and runs the project
# in consumer/ against that stage alone.
#
# Inputs: BUILD_DIR, CONSUMER_SOURCE, WORK_DIR, GENERATOR, MAKE_PROGRAM,
# CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS (the tree's own, so that, say, a
# sanitizer build links), WANTED_VERSION, LIBDIR, CONFIG.
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")

set(stage "${WORK_DIR}/stage")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE installed RELATIVE "${stage}" LIST_DIRECTORIES false "${stage}/*")
list(SORT installed)
pronix_check_files("${installed}" "installed files"
  LIBDIR "${LIBDIR}" CONFIG "${CONFIG}")

# No package registry and no system prefix: only the stage can satisfy
# find_package, which the cache entry below confirms.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${build}"
    -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_PREFIX_PATH=${stage}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DPRONIX_WANTED_VERSION=${WANTED_VERSION}"
  COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${build}/CMakeCache.txt" found REGEX "^pronix_DIR:")
if(NOT found STREQUAL "pronix_DIR:PATH=${stage}/${LIBDIR}/cmake/pronix")
  message(FATAL_ERROR "the package came from elsewhere: ${found}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --parallel 2
  COMMAND_ERROR_IS_FATAL ANY)

set(consumer "${build}/consumer")
execute_process(COMMAND "${consumer}" OUTPUT_VARIABLE word RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT word MATCHES "${PRONIX_DEFAULT_WORD}")
  message(FATAL_ERROR "consumer: status ${rc}, word \"${word}\"")
endif()

execute_process(COMMAND "${consumer}" -v OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "7.8.9-consumer")
  message(FATAL_ERROR "consumer -v: status ${rc}, output \"${version}\"")
endif()

string(REPEAT "[0-9a-f]" 7 revision)
execute_process(COMMAND "${consumer}" -vv OUTPUT_VARIABLE details RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT details MATCHES "^7\\.8\\.9-consumer-${revision}$")
  message(FATAL_ERROR "consumer -vv: status ${rc}, output \"${details}\"")
endif()
message(STATUS "consumer: ${word}, ${version}, ${details}")
