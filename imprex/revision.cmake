# Writes the abbreviated revision of the source tree, followed by a line
# break, to OUTPUT; run by imprex_add_build_unit at every build, so a new
# commit shows without a new configure. A tree that is not a git checkout
# gets FALLBACK_REVISION, silently; a checkout whose revision git cannot
# give, or that is built where git is not installed, gets it with a
# warning. Inputs: OUTPUT, SOURCE_DIR, TREE (the top of the sources being
# built), GIT (empty or NOTFOUND without git), FALLBACK_REVISION.
cmake_policy(VERSION 3.25)

set(revision "${FALLBACK_REVISION}")

# The work tree that git will find: the nearest directory at or above
# SOURCE_DIR that holds a .git. Git compares safe.directory with its real
# path.
file(REAL_PATH "${SOURCE_DIR}" dir)
set(top "")
while(TRUE)
  if(EXISTS "${dir}/.git")
    set(top "${dir}")
    break()
  endif()
  get_filename_component(parent "${dir}" DIRECTORY)
  if(parent STREQUAL dir)
    break()
  endif()
  set(dir "${parent}")
endwhile()

if(NOT GIT AND NOT top STREQUAL "")
  message(WARNING "${top} holds a .git, but git was not found to read its "
    "revision.\nThe build is stamped with the revision ${revision}.")
elseif(NOT top STREQUAL "")
  # git refuses a repository owned by another user, which is how a
  # checkout unpacked or built as root looks. A work tree inside the
  # sources being built needs no such guard, since building it runs its
  # own code anyway; one above them keeps git's rule.
  set(git "${GIT}")
  set(tree "")
  if(TREE)
    file(REAL_PATH "${TREE}" tree)
  endif()
  string(LENGTH "${tree}/" tree_length)
  string(SUBSTRING "${top}/" 0 ${tree_length} top_head)
  if(NOT tree STREQUAL "" AND top_head STREQUAL "${tree}/")
    list(APPEND git -c "safe.directory=${top}")
  endif()

  # The tree counts as a checkout only when git tracks its own build file:
  # a tarball unpacked inside some other repository must not take that
  # repository's revision. git says so with status 1; anything else is a
  # git that failed on a checkout.
  set(failed "")
  execute_process(COMMAND ${git} -C "${SOURCE_DIR}" ls-files --error-unmatch -- CMakeLists.txt
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE why
    ERROR_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0)
    execute_process(COMMAND ${git} -C "${SOURCE_DIR}" rev-parse --verify HEAD
      OUTPUT_VARIABLE head RESULT_VARIABLE status ERROR_VARIABLE why
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
      string(SUBSTRING "${head}" 0 7 revision)
    else()
      set(failed "git rev-parse")
    endif()
  elseif(NOT status EQUAL 1)
    set(failed "git ls-files")
  endif()
  if(failed)
    message(WARNING "${failed} in ${SOURCE_DIR} failed (${status}): ${why}\n"
      "The build is stamped with the revision ${revision}.")
  endif()
endif()

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${revision}\n")
  file(WRITE "${OUTPUT}" "${revision}\n")
endif()
