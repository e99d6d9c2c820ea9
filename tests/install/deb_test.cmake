# Builds the Debian package of the build tree, checks its fields and its
# files, unpacks it and runs the unpacked command.
#
# Inputs: BUILD_DIR, CPACK, WORK_DIR, LIBDIR, CONFIG.
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
    -B "${WORK_DIR}"
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
file(GLOB deb "${WORK_DIR}/*.deb")
list(LENGTH deb n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${deb}")
endif()

function(field name out)
  execute_process(COMMAND dpkg-deb --field "${deb}" "${name}"
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Maintainer maintainer)
field(Depends depends)
if(NOT package STREQUAL "pronix")
  message(FATAL_ERROR "Package: \"${package}\"")
endif()
if(NOT maintainer MATCHES ".+ <.+@.+>")
  message(FATAL_ERROR "Maintainer: \"${maintainer}\"")
endif()
# Computed from the binary by dpkg-shlibdeps, not written by hand.
if(NOT depends MATCHES "(^|, )libc6 " OR NOT depends MATCHES "(^|, )libutf8proc")
  message(FATAL_ERROR "Depends: \"${depends}\"")
endif()

execute_process(COMMAND dpkg-deb --contents "${deb}"
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" listing "${listing}")
set(packaged "")
foreach(line IN LISTS listing)
  if(line MATCHES "^-[^ ]* .* \\./usr/(.*)$")
    list(APPEND packaged "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT packaged)
pronix_check_files("${packaged}" "files under /usr"
  LIBDIR "${LIBDIR}" CONFIG "${CONFIG}")

set(root "${WORK_DIR}/root")
execute_process(COMMAND dpkg-deb --extract "${deb}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${root}/usr/bin/pronix" -v
  OUTPUT_VARIABLE printed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT printed STREQUAL version)
  message(FATAL_ERROR "pronix -v: status ${rc}, \"${printed}\"; the package says \"${version}\"")
endif()
execute_process(COMMAND "${root}/usr/bin/pronix" ERROR_VARIABLE word RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT word MATCHES "${PRONIX_DEFAULT_WORD}")
  message(FATAL_ERROR "pronix: status ${rc}, word \"${word}\"")
endif()
message(STATUS "${package} ${version}, Depends: ${depends}; pronix wrote ${word}")
