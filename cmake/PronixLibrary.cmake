# pronix_add_library(<name> EXPORT <exported name> [HEADER <public header>]
#                    SOURCES <files...>)
#
# One of pronix's libraries: the target <name> with the alias
# pronix::<exported name>, under which the CMake package exports it too;
# its public header, from include/pronix/, installed with it; the units'
# own headers reachable only from inside the tree; C++20 for it and its
# users; and, in a shared build, a version and a soname that changes when
# the interface may, which before 1.0 is every minor release. The CMake
# package's version file follows the same rule (PRONIX_COMPATIBILITY).
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(PRONIX_SOVERSION "0.${PROJECT_VERSION_MINOR}")
  set(PRONIX_COMPATIBILITY SameMinorVersion)
else()
  set(PRONIX_SOVERSION "${PROJECT_VERSION_MAJOR}")
  set(PRONIX_COMPATIBILITY SameMajorVersion)
endif()

function(pronix_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXPORT;HEADER" "SOURCES")
  add_library(${name} ${ARG_SOURCES})
  add_library(pronix::${ARG_EXPORT} ALIAS ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${ARG_EXPORT}
    VERSION "${PROJECT_VERSION}" SOVERSION "${PRONIX_SOVERSION}")
  if(ARG_HEADER)
    target_sources(${name} PUBLIC FILE_SET HEADERS
      BASE_DIRS ${PROJECT_SOURCE_DIR}/include
      FILES ${PROJECT_SOURCE_DIR}/include/pronix/${ARG_HEADER})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_features(${name} PUBLIC cxx_std_20)
endfunction()
