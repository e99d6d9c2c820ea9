# Runs revision.cmake over small trees made for the purpose and checks the
# revision it writes and whether it warns; and, for a fresh tree, another
# owner's checkout and a git worktree, configures a small project that
# calls imprex_add_build_unit from a subfolder and checks the revision that
# its build writes, as the build passes the folders to the script.
# Inputs: SCRIPT (revision.cmake, beside ImprexBuildUnit.cmake), GIT.
#
# A checkout owned by another user is made by chown when this runs as root,
# as a build from an unpacked or copied checkout is; otherwise git is told
# to take every repository for one of another owner.
cmake_policy(VERSION 3.25)

# Only the configuration of the trees made here counts; a
# safe.directory of the machine's would hide what is tested.
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{LC_ALL} C)

include("${CMAKE_CURRENT_LIST_DIR}/../testing/work_dir.cmake")
pronix_work_dir(work imprex_revision_test)

function(git dir)
  execute_process(COMMAND "${GIT}" -C "${dir}"
      -c user.name=test -c user.email=test@example.invalid ${ARGN}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} in ${dir}: ${err}")
  endif()
endfunction()

# A tree holding a build file and a folder with one of its own, as a
# project whose unit is made in a subfolder.
function(make_tree dir)
  file(WRITE "${dir}/CMakeLists.txt" "# top\n")
  file(WRITE "${dir}/sub/CMakeLists.txt" "# sub\n")
endfunction()

function(head dir out)
  execute_process(COMMAND "${GIT}" -C "${dir}" rev-parse HEAD
    OUTPUT_VARIABLE h OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(SUBSTRING "${h}" 0 7 h)
  set(${out} "${h}" PARENT_SCOPE)
endfunction()

set(failures 0)

# expect(NAME SOURCE_DIR TREE REVISION WARNS)
function(expect name source tree revision warns)
  set(output "${work}/${name}.revision")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}"
      "-DSOURCE_DIR=${source}" "-DTREE=${tree}" "-DGIT=${GIT}"
      -DFALLBACK_REVISION=0000000 -P "${SCRIPT}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(got "")
  if(EXISTS "${output}")
    file(READ "${output}" got)
  endif()
  string(FIND "${err}" "CMake Warning" warning)
  if(warning EQUAL -1)
    set(warned FALSE)
  else()
    set(warned TRUE)
  endif()
  if(NOT status EQUAL 0 OR NOT got STREQUAL "${revision}\n"
      OR NOT warned STREQUAL warns)
    message(SEND_ERROR "${name}: status ${status}, revision \"${got}\" "
      "(want \"${revision}\\n\"), warned ${warned} (want ${warns})\n${err}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# A project whose program, in the subfolder sub, has a build unit. Its
# imprex-gen does nothing: the revision file is what the build stamps.
get_filename_component(build_unit "${SCRIPT}" DIRECTORY)
set(build_unit "${build_unit}/ImprexBuildUnit.cmake")
find_program(true_program true REQUIRED)
function(make_project dir)
  file(WRITE "${dir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(stamp LANGUAGES CXX)
add_executable(pronix::imprex_gen IMPORTED)
set_target_properties(pronix::imprex_gen PROPERTIES IMPORTED_LOCATION \"${true_program}\")
include(\"${build_unit}\")
add_subdirectory(sub)
")
  file(WRITE "${dir}/sub/CMakeLists.txt" "add_executable(app main.cpp)
imprex_add_build_unit(TARGET app PACKAGE main CHANGELOG CHANGELOG.md)
")
  file(WRITE "${dir}/sub/main.cpp" "int main() {}\n")
  file(WRITE "${dir}/sub/CHANGELOG.md" "## [1.0.0]\n")
endfunction()

# stamp(NAME SOURCE REVISION): a fresh configure of the project at SOURCE,
# then the build of its unit, writes REVISION without a warning.
function(stamp name source revision)
  set(build "${work}/${name}.build")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}"
      -G Ninja "-DGIT_EXECUTABLE=${GIT}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}"
        --target app_build_imprex
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  set(got "")
  if(EXISTS "${build}/sub/app_imprex/revision")
    file(READ "${build}/sub/app_imprex/revision" got)
  endif()
  if(NOT status EQUAL 0 OR NOT got STREQUAL "${revision}\n"
      OR "${out}${err}" MATCHES "Warning")
    message(SEND_ERROR "${name}: status ${status}, revision \"${got}\" "
      "(want \"${revision}\\n\")\n${out}${err}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# Not a checkout at all.
make_tree("${work}/plain")
make_project("${work}/fresh")
stamp(fresh "${work}/fresh" 0000000)

# A git worktree, whose .git is a file naming the repository's folder for
# it, and whose HEAD is not the main checkout's.
make_project("${work}/project")
git("${work}/project" init -q)
git("${work}/project" add .)
git("${work}/project" commit -q -m first)
git("${work}/project" worktree add -q -b other "${work}/project-worktree")
file(APPEND "${work}/project-worktree/sub/main.cpp" "// changed\n")
git("${work}/project-worktree" commit -q -a -m second)
head("${work}/project-worktree" project_worktree)
stamp(project_worktree "${work}/project-worktree" ${project_worktree})

# A tarball unpacked inside another repository that does not track it.
file(WRITE "${work}/outer/README" "outer\n")
git("${work}/outer" init -q)
git("${work}/outer" add README)
git("${work}/outer" commit -q -m outer)
make_tree("${work}/outer/unpacked")

# A checkout git tracks but whose HEAD names no commit yet.
make_tree("${work}/unborn")
git("${work}/unborn" init -q)
git("${work}/unborn" add CMakeLists.txt sub)

expect(plain "${work}/plain/sub" "${work}/plain" 0000000 FALSE)
expect(unpacked "${work}/outer/unpacked/sub" "${work}/outer/unpacked"
  0000000 FALSE)
expect(unborn "${work}/unborn/sub" "${work}/unborn" 0000000 TRUE)

# Where git is not installed: a checkout, which git would have read, says
# so; a tree without a .git, such as an exported copy, stays silent.
make_tree("${work}/committed")
git("${work}/committed" init -q)
git("${work}/committed" add CMakeLists.txt sub)
git("${work}/committed" commit -q -m first)
block(PROPAGATE failures)
  set(GIT GIT_EXECUTABLE-NOTFOUND)
  expect(no_git_checkout "${work}/committed/sub" "${work}/committed" 0000000
    TRUE)
  expect(no_git_plain "${work}/plain/sub" "${work}/plain" 0000000 FALSE)
endblock()

# A checkout of another owner.
make_tree("${work}/owned")
git("${work}/owned" init -q)
git("${work}/owned" add CMakeLists.txt sub)
git("${work}/owned" commit -q -m first)
head("${work}/owned" owned)
make_project("${work}/owned-project")
git("${work}/owned-project" init -q)
git("${work}/owned-project" add .)
git("${work}/owned-project" commit -q -m first)
head("${work}/owned-project" owned_project)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  execute_process(COMMAND chown -R nobody "${work}/owned" "${work}/owned-project"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chown -R nobody ${work}/owned ${work}/owned-project failed")
  endif()
else()
  set(ENV{GIT_TEST_ASSUME_DIFFERENT_OWNER} 1)
endif()

expect(owned_top "${work}/owned" "${work}/owned" ${owned} FALSE)
expect(owned_sub "${work}/owned/sub" "${work}/owned" ${owned} FALSE)
# Sources built from inside another owner's checkout: that checkout is
# not part of what is built, so git's refusal stands, and says so.
expect(owned_outside "${work}/owned/sub" "${work}/owned/sub" 0000000 TRUE)
# Through a symbolic link to the checkout, as git sees it by its real path.
file(CREATE_LINK "${work}/owned" "${work}/link" SYMBOLIC)
expect(owned_link "${work}/link/sub" "${work}/link" ${owned} FALSE)
# The build of a project that is another owner's checkout reads it from
# its top, though its unit is made in a subfolder.
stamp(owned_project "${work}/owned-project" ${owned_project})

file(REMOVE_RECURSE "${work}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} revision cases failed")
endif()
