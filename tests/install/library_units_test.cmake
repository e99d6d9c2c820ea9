# Installs the pronix build BUILD_DIR into a temporary prefix and builds
# against it the project library_units, whose build units sit on a static,
# a shared, an object and an interface library: each program that links
# one prints the library's record, and so does a program that links the
# static one as the project installs and exports it. A program's own
# record wins over its libraries'; without one, the library first on its
# link line gives it; a shared library that links a stamped static one
# privately is refused at configure. Its copy lies outside any checkout, so a
# fresh configure stamps the fallback revision 0000000. A module library is
# refused with a line that names it. A cross build runs the imprex-gen it
# is given (a wrapper here, that leaves a mark), and without one stops at
# configure with one line, never taking one from the toolchain's root.
# Inputs: BUILD_DIR, SOURCE_DIR (library_units), GENERATOR, CXX_COMPILER.
cmake_policy(VERSION 3.25)
set(ENV{LC_ALL} C)

include("${CMAKE_CURRENT_LIST_DIR}/../../testing/work_dir.cmake")
pronix_work_dir(work pronix_library_units)

function(fail)
  file(REMOVE_RECURSE "${work}")
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

# run(<log name> <command>...): runs the command, its output into a log;
# sets status and log in the caller.
function(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(status "${status}" PARENT_SCOPE)
  set(log "${out}" PARENT_SCOPE)
endfunction()

# must(<what> <command>...): runs the command and fails, naming what it
# did, unless it succeeds; sets log in the caller.
function(must what)
  run(step ${ARGN})
  if(NOT status EQUAL 0)
    fail("${what}: ${log}")
  endif()
  set(log "${log}" PARENT_SCOPE)
endfunction()

# What each program prints: the library's value, -v's and -vv's text.
set(want "42 3.1.4 3.1.4-0000000\n")

must("install of ${BUILD_DIR}"
  "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${work}/prefix")
file(COPY "${SOURCE_DIR}/" DESTINATION "${work}/source")

set(configure_against_prefix "${CMAKE_COMMAND}" -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${work}/prefix"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
set(configure ${configure_against_prefix} -S "${work}/source")

# As with a toolchain that does not default to PIE: a library's unit,
# which reaches the shared library mid, must be position-independent all
# the same.
must("configure" ${configure} -B "${work}/native"
  -DCMAKE_CXX_FLAGS=-fno-pie -DCMAKE_EXE_LINKER_FLAGS=-no-pie)
must("build" "${CMAKE_COMMAND}" --build "${work}/native")
set(failures "")
foreach(kind IN ITEMS static shared object interface)
  run(app "${work}/native/app_${kind}")
  if(NOT status EQUAL 0 OR NOT log STREQUAL want)
    list(APPEND failures "a program linking a ${kind} library with the unit: status ${status}, wrote \"${log}\", want \"${want}\"")
  endif()
endforeach()
# Several records in one program: its own wins; without one, the library
# first on its link line.
foreach(case IN ITEMS "own;9.9.9" "other_first;2.3.4" "core_first;3.1.4" "mid;3.1.4")
  list(GET case 0 name)
  list(GET case 1 version)
  set(expected "42 ${version} ${version}-0000000\n")
  run(app "${work}/native/app_${name}")
  if(NOT status EQUAL 0 OR NOT log STREQUAL expected)
    list(APPEND failures "app_${name}: status ${status}, wrote \"${log}\", want \"${expected}\"")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  fail("${failures}")
endif()

# A shared library that links the static one privately would hold its
# record where no program reads it, with this static pronix: refused.
run(private ${configure} -B "${work}/private" -DUNITS_PRIVATE_SHARED=ON)
string(REGEX REPLACE "[ \n]+" " " flat "${log}")
if(status EQUAL 0 OR NOT flat MATCHES "the shared library mid links core_static without passing it on, so core_static's build unit would start inside mid")
  fail("a shared library that links a stamped static one privately: status ${status}, ${log}")
endif()

# Installed and exported with its unit, the static library still stamps
# the programs that link it from the install.
must("install of library_units"
  "${CMAKE_COMMAND}" --install "${work}/native" --prefix "${work}/units")
file(GLOB_RECURSE export "${work}/units/*/units.cmake")
must("configure of a program linking the exported library"
  ${configure_against_prefix} -S "${work}/source/exported" -B "${work}/exported"
  "-DUNITS_EXPORT=${export}")
must("build of a program linking the exported library"
  "${CMAKE_COMMAND}" --build "${work}/exported")
run(app "${work}/exported/app_exported")
if(NOT status EQUAL 0 OR NOT log STREQUAL want)
  fail("a program linking the exported static library: status ${status}, wrote \"${log}\", want \"${want}\"")
endif()

run(module ${configure} -B "${work}/module" -DUNITS_MODULE=ON)
string(REGEX REPLACE "[ \n]+" " " flat "${log}")
if(status EQUAL 0 OR NOT flat MATCHES "core_module is a MODULE_LIBRARY target, which no program links")
  fail("a build unit on a module library: status ${status}, ${log}")
endif()

# CMAKE_SYSTEM_NAME makes the build a cross build, with the compilers of
# this machine, so that its programs still run here.
set(cross ${configure} -DCMAKE_SYSTEM_NAME=Linux)
# PATH without any folder that holds an imprex-gen.
set(path "$ENV{PATH}")
string(REPLACE ":" ";" dirs "${path}")
set(kept "")
foreach(dir IN LISTS dirs)
  if(NOT EXISTS "${dir}/imprex-gen")
    list(APPEND kept "${dir}")
  endif()
endforeach()
string(JOIN ":" kept ${kept})
set(ENV{PATH} "${kept}")
# The toolchain's root holds an imprex-gen, which find_program would take,
# as it searches the root ahead of this machine's folders
# (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM unset); it is never taken, since it
# would not run here.
foreach(dir IN ITEMS "${work}/root/usr/bin" "${work}/root/bin")
  file(WRITE "${dir}/imprex-gen" "#!/bin/sh\nexit 1\n")
  file(CHMOD "${dir}/imprex-gen" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
run(cross ${cross} -B "${work}/cross-none" "-DCMAKE_FIND_ROOT_PATH=${work}/root")
set(ENV{PATH} "${path}")
string(REGEX REPLACE "[ \n]+" " " flat "${log}")
if(status EQUAL 0 OR NOT flat MATCHES "a cross build runs imprex-gen on the machine that builds, and none was found on PATH")
  fail("a cross build without imprex-gen: status ${status}, ${log}")
endif()

set(generator "${work}/prefix/libexec/pronix/imprex-gen")
file(WRITE "${work}/wrapper/imprex-gen" "#!/bin/sh\ntouch '${work}/ran'\nexec '${generator}' \"$@\"\n")
file(CHMOD "${work}/wrapper/imprex-gen" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
must("cross configure"
  ${cross} -B "${work}/cross" "-DIMPREX_GEN_EXECUTABLE=${work}/wrapper/imprex-gen")
if(EXISTS "${work}/ran")
  fail("the cross configure ran imprex-gen")
endif()
must("cross build" "${CMAKE_COMMAND}" --build "${work}/cross" --target app_static)
if(NOT EXISTS "${work}/ran")
  fail("the cross build did not run the IMPREX_GEN_EXECUTABLE it was given")
endif()
run(app "${work}/cross/app_static")
if(NOT status EQUAL 0 OR NOT log STREQUAL want)
  fail("the cross build's program: status ${status}, wrote \"${log}\"")
endif()

file(REMOVE_RECURSE "${work}")
