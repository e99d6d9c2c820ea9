# Fails unless the prefix STAGE holds exactly the files that an install of
# pronix delivers. Inputs: STAGE, LIBDIR, CONFIG, SHARED ("version;soversion")
# for a BUILD_SHARED_LIBS build, and BUILD, the build tree installed: its
# pkgconfig/modules.txt names the pkg-config modules, and when it has the
# Python module, its package belongs to the install.
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")
file(GLOB_RECURSE installed RELATIVE "${STAGE}" LIST_DIRECTORIES false "${STAGE}/*")
list(SORT installed)
file(STRINGS "${BUILD}/pkgconfig/modules.txt" modules)
set(options MODULES ${modules})
if(DEFINED SHARED)
  list(APPEND options SHARED ${SHARED})
endif()
# The zsh completion's folder, which the configured prefix chose.
load_cache("${BUILD}" READ_WITH_PREFIX _ PRONIX_ZSH_DIR)
list(APPEND options ZSH_DIR "${_PRONIX_ZSH_DIR}")
if(EXISTS "${BUILD}/python/pronix")
  load_cache("${BUILD}" READ_WITH_PREFIX _ PRONIX_PYTHON_INSTALL_DIR)
  file(GLOB extension RELATIVE "${BUILD}/python/pronix"
    "${BUILD}/python/pronix/_pronix.*.so")
  file(GLOB dist_info RELATIVE "${BUILD}/python" "${BUILD}/python/pronix-*.dist-info")
  list(APPEND options PYTHON "${_PRONIX_PYTHON_INSTALL_DIR}/pronix" "${extension}"
    "${dist_info}")
endif()
pronix_check_files("${installed}" "installed files"
  LIBDIR "${LIBDIR}" CONFIG "${CONFIG}" ${options})
