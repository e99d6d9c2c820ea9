# pronix's dependencies, found with pkg-config, as the imported targets
# that its libraries link and its exported targets name: PkgConfig::utf8proc
# and PkgConfig::re2. Included by pronix's build and by its CMake package,
# in the scope of whoever added or found pronix, so it leaves no variable of
# theirs changed: pkg-config's results stay under the prefix _pronix_
# (_pronix_utf8proc_LIBRARIES, ...), and _pronix_missing lists the modules
# that pkg-config does not find. A target of either name made before is
# taken as it is.
function(_pronix_pkg_target name module)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND AND NOT TARGET PkgConfig::_pronix_${name})
    # pkg_check_modules also leaves the cache entry prefix_result behind
    # (CMake 3.25): it is put back as it was.
    if(DEFINED CACHE{prefix_result})
      set(kept "$CACHE{prefix_result}")
    endif()
    pkg_check_modules(_pronix_${name} QUIET IMPORTED_TARGET ${module})
    if(DEFINED kept)
      set(prefix_result "${kept}" CACHE INTERNAL "")
    else()
      unset(prefix_result CACHE)
    endif()
  endif()
  if(NOT TARGET PkgConfig::_pronix_${name})
    set(_pronix_missing ${_pronix_missing} ${module} PARENT_SCOPE)
  elseif(NOT TARGET PkgConfig::${name})
    add_library(PkgConfig::${name} INTERFACE IMPORTED)
    target_link_libraries(PkgConfig::${name} INTERFACE PkgConfig::_pronix_${name})
  endif()
endfunction()

set(_pronix_missing)
_pronix_pkg_target(utf8proc libutf8proc)
_pronix_pkg_target(re2 re2)
