# Fails unless a build with a sanitizer (the asan and fuzz presets') is
# compiled without _FORTIFY_SOURCE, which would hide errors from the
# sanitizers by checking the library calls itself, and undefines it for a
# compiler that defines it of its own; while an optimised build without one
# is fortified, and both keep the other hardening. Inputs: SOURCE_DIR, CXX,
# GENERATOR, MAKE_PROGRAM.
include("${SOURCE_DIR}/testing/work_dir.cmake")
pronix_work_dir(work hardening_fortify)
file(WRITE "${work}/src/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(fortify CXX)
set(PRONIX_HARDEN ON)
set(PRONIX_STATIC OFF)
include(\"${SOURCE_DIR}/cmake/PronixHardening.cmake\")
")

# compile_flags(<var> <CMAKE_CXX_FLAGS>): the "compile:" line of the
# hardening.txt of a RelWithDebInfo build with those flags.
function(compile_flags var given)
  set(build "${work}/build-${var}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${work}/src" -B "${build}"
      -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
      "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_CXX_FLAGS=${given}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure with \"${given}\": ${output}")
  endif()
  file(STRINGS "${build}/hardening.txt" line REGEX "^compile: ")
  set(${var} "${line}" PARENT_SCOPE)
endfunction()

compile_flags(sanitized "-fsanitize=address,undefined -fno-omit-frame-pointer")
compile_flags(plain "")
file(REMOVE_RECURSE "${work}")
if(sanitized MATCHES "-D_FORTIFY_SOURCE" OR NOT sanitized MATCHES "-U_FORTIFY_SOURCE( |$)"
    OR NOT sanitized MATCHES "-fstack-protector-strong")
  message(FATAL_ERROR "a sanitizer build is compiled with \"${sanitized}\"")
endif()
if(NOT plain MATCHES "-D_FORTIFY_SOURCE=2( |$)" OR NOT plain MATCHES "-fstack-protector-strong")
  message(FATAL_ERROR "an optimised build is compiled with \"${plain}\"")
endif()
