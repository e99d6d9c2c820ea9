# Fails unless the prefix STAGE holds exactly the files that an install of
# pronix delivers. Inputs: STAGE, LIBDIR, CONFIG, SHARED ("version;soversion")
# for a BUILD_SHARED_LIBS build, and PYTHON ("package dir;extension file")
# for a build with the Python module.
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")
file(GLOB_RECURSE installed RELATIVE "${STAGE}" LIST_DIRECTORIES false "${STAGE}/*")
list(SORT installed)
set(options)
if(DEFINED SHARED)
  list(APPEND options SHARED ${SHARED})
endif()
if(DEFINED PYTHON)
  list(APPEND options PYTHON ${PYTHON})
endif()
pronix_check_files("${installed}" "installed files"
  LIBDIR "${LIBDIR}" CONFIG "${CONFIG}" ${options})
