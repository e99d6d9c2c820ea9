# Runs revision.cmake over small trees made for the purpose and checks the
# revision it writes and whether it warns. Inputs: SCRIPT (revision.cmake),
# GIT.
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

# Outside the build tree, which may itself lie in a checkout.
set(tmp /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp "$ENV{TMPDIR}")
endif()
string(RANDOM LENGTH 10 suffix)
set(work "${tmp}/imprex_revision_test_${suffix}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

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

# Not a checkout at all.
make_tree("${work}/plain")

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
execute_process(COMMAND id -u OUTPUT_VARIABLE uid
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  execute_process(COMMAND chown -R nobody "${work}/owned"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chown -R nobody ${work}/owned failed")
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

file(REMOVE_RECURSE "${work}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} revision cases failed")
endif()
