# pronix_add_library(<name> EXPORT <exported name>
#                    [HEADER <public header> [<internal headers>...]]
#                    SOURCES <files...>)
#
# One of pronix's libraries: the target <name> with the alias
# pronix::<exported name>, under which the CMake package exports it too;
# its public header and the internal ones that it includes, paths under
# include/pronix/, installed with it; the units'
# own headers reachable only from inside the tree; C++20 for it and its
# users; static, or shared with PRONIX_SHARED_LIBS, and then with a
# version and a soname that changes when the interface may, which before
# 1.0 is every minor release. Its symbols are hidden but for those its
# headers mark PRONIX_API (and the internal ones marked PRONIX_INTERNAL).
# The CMake package's version file follows the same rule as the soname
# (PRONIX_COMPATIBILITY). The global property PRONIX_LIBRARIES lists the
# libraries in the order they were added; each library's property
# PRONIX_PKG_CONFIG names its pkg-config module, pronix-<exported name>,
# written from pkgconfig/ (PronixPkgConfig.cmake).
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(PRONIX_SOVERSION "0.${PROJECT_VERSION_MINOR}")
  set(PRONIX_COMPATIBILITY SameMinorVersion)
else()
  set(PRONIX_SOVERSION "${PROJECT_VERSION_MAJOR}")
  set(PRONIX_COMPATIBILITY SameMajorVersion)
endif()

if(PRONIX_SHARED_LIBS)
  set(PRONIX_LIBRARY_TYPE SHARED)
else()
  set(PRONIX_LIBRARY_TYPE STATIC)
endif()

function(pronix_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXPORT" "HEADER;SOURCES")
  add_library(${name} ${PRONIX_LIBRARY_TYPE} ${ARG_SOURCES})
  add_library(pronix::${ARG_EXPORT} ALIAS ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${ARG_EXPORT}
    PRONIX_PKG_CONFIG pronix-${ARG_EXPORT}
    VERSION "${PROJECT_VERSION}" SOVERSION "${PRONIX_SOVERSION}")
  # The unit tests call internal functions of the library they test; in a
  # shared build those must stay visible for the tests to link, so a
  # shared build with tests exports everything, as one without hidden
  # symbols would. The builds that are installed have no tests.
  if(NOT (PRONIX_SHARED_LIBS AND PRONIX_TESTS))
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()
  if(ARG_HEADER)
    list(TRANSFORM ARG_HEADER PREPEND ${PROJECT_SOURCE_DIR}/include/pronix/)
    target_sources(${name} PUBLIC FILE_SET HEADERS
      BASE_DIRS ${PROJECT_SOURCE_DIR}/include FILES ${ARG_HEADER})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_property(GLOBAL APPEND PROPERTY PRONIX_LIBRARIES ${name})
endfunction()
