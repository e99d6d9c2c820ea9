# Included by the tests that run as CMake scripts (cmake -P): the fresh
# folder each works in, outside the build tree, which may itself lie in a
# checkout.

# pronix_work_dir(<var> <name>): sets <var> to a new, empty folder under
# TMPDIR (or /tmp), named after <name> and ten random characters.
function(pronix_work_dir var name)
  set(tmp /tmp)
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(tmp "$ENV{TMPDIR}")
  endif()
  string(RANDOM LENGTH 10 suffix)
  set(work "${tmp}/${name}_${suffix}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  set(${var} "${work}" PARENT_SCOPE)
endfunction()
