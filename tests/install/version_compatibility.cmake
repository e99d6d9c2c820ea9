# Fails unless the installed package's version file accepts exactly the
# requests that the libraries' soname can serve: those whose leading
# components, as many as the soname has, are the soname's, and that are
# no newer than the package. Inputs: VERSION_FILE (pronixConfigVersion.cmake),
# VERSION and SOVERSION (the libraries').
cmake_policy(VERSION 3.25)

# Sets out to what the version file answers find_package(pronix request).
function(accepts request out)
  string(REPLACE "." ";" parts "${request}")
  list(LENGTH parts count)
  set(PACKAGE_FIND_VERSION "${request}")
  set(PACKAGE_FIND_VERSION_COUNT ${count})
  set(i 0)
  foreach(name IN ITEMS MAJOR MINOR PATCH TWEAK)
    set(PACKAGE_FIND_VERSION_${name} 0)
    if(i LESS count)
      list(GET parts ${i} PACKAGE_FIND_VERSION_${name})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
  include("${VERSION_FILE}")
  set(${out} ${PACKAGE_VERSION_COMPATIBLE} PARENT_SCOPE)
endfunction()

string(REPLACE "." ";" soname "${SOVERSION}")
list(LENGTH soname length)
math(EXPR last "${length} - 1")
list(GET soname ${last} tail)

# The soname and this version itself, the soname's releases just before
# and after it, and a newer patch release.
set(requests "${SOVERSION}" "${VERSION}" "${SOVERSION}.999")
foreach(step IN ITEMS -1 1)
  math(EXPR other "${tail} + ${step}")
  if(other GREATER_EQUAL 0)
    set(near "${soname}")
    list(REMOVE_AT near ${last})
    list(APPEND near ${other})
    list(JOIN near "." near)
    list(APPEND requests "${near}")
  endif()
endforeach()

set(failures "")
foreach(request IN LISTS requests)
  string(REPLACE "." ";" parts "${request}")
  list(SUBLIST parts 0 ${length} head)
  if(head STREQUAL soname AND request VERSION_LESS_EQUAL VERSION)
    set(want TRUE)
  else()
    set(want FALSE)
  endif()
  accepts("${request}" got)
  if(NOT got STREQUAL want)
    string(APPEND failures "\n  find_package(pronix ${request}): compatible ${got}, "
      "want ${want} (version ${VERSION}, soname ${SOVERSION})")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "The version file and the soname disagree:${failures}")
endif()
