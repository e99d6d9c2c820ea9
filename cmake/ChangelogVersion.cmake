# pronix_changelog_version(<changelog> <out-var>)
#
# Sets <out-var> to the version of the first "## [VERSION]" line of
# <changelog>, read the way the build unit reads it, so the package version
# and what -v prints cannot disagree. Stops the configure when there is none.
function(pronix_changelog_version changelog out)
  file(READ "${changelog}" text)
  if(NOT text MATCHES "## \\[([^\n]*)\\]")
    message(FATAL_ERROR "${changelog}: no version found, missing \"## [VERSION]\" line")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
