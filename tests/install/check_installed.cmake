# Fails unless the prefix STAGE holds exactly the files that an install of
# pronix delivers. Inputs: STAGE, LIBDIR, CONFIG, and SHARED ("version;soversion")
# for a BUILD_SHARED_LIBS build.
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")
file(GLOB_RECURSE installed RELATIVE "${STAGE}" LIST_DIRECTORIES false "${STAGE}/*")
list(SORT installed)
if(DEFINED SHARED)
  pronix_check_files("${installed}" "installed files"
    LIBDIR "${LIBDIR}" CONFIG "${CONFIG}" SHARED ${SHARED})
else()
  pronix_check_files("${installed}" "installed files"
    LIBDIR "${LIBDIR}" CONFIG "${CONFIG}")
endif()
