# pronix_expected_files(<out-var> LIBDIR <dir> CONFIG <config>
#                       MODULES <pkg-config modules...>
#                       [ZSH_DIR <dir>] [SHARED <version> <soversion>]
#                       [PYTHON <package dir> <extension file> <dist-info folder>])
#
# The files that an install delivers, relative to its prefix, sorted.
# CONFIG is the build type in lower case, empty when there is none.
# MODULES are the pkg-config modules, as the build lists them. With
# SHARED, the libraries are those of a BUILD_SHARED_LIBS build of that
# version: the file, the soname link and the link for the linker. With
# PYTHON, a build with PRONIX_PYTHON: the package's folder, the file name
# of its extension and the name of the distribution's dist-info folder.
function(pronix_expected_files out)
  cmake_parse_arguments(ARG "" "LIBDIR;CONFIG;ZSH_DIR" "MODULES;SHARED;PYTHON" ${ARGN})
  if(NOT ARG_ZSH_DIR)
    set(ARG_ZSH_DIR share/zsh/site-functions)
  endif()
  set(config "${ARG_CONFIG}")
  if(config STREQUAL "")
    set(config noconfig)
  endif()
  set(pkg "${ARG_LIBDIR}/cmake/pronix")
  set(files
    bin/pronix
    include/pronix/base.hpp
    include/pronix/changelog.hpp
    include/pronix/export.hpp
    include/pronix/flag.hpp
    include/pronix/imprex.hpp
    include/pronix/internal/exclusions.hpp
    include/pronix/internal/words.hpp
    include/pronix/pronix.hpp
    libexec/pronix/imprex-gen
    ${pkg}/ImprexBuildUnit.cmake
    ${pkg}/PronixDependencies.cmake
    ${pkg}/pronixConfig.cmake
    ${pkg}/pronixConfigVersion.cmake
    ${pkg}/pronixTargets-${config}.cmake
    ${pkg}/pronixTargets.cmake
    ${pkg}/revision.cmake
    share/bash-completion/completions/pronix
    share/doc/pronix/CHANGELOG.md
    share/doc/pronix/LICENSE
    share/doc/pronix/README.md
    share/fish/vendor_completions.d/pronix.fish
    share/man/man1/imprex-gen.1
    share/man/man1/pronix.1
    ${ARG_ZSH_DIR}/_pronix)
  if(NOT ARG_MODULES)
    message(FATAL_ERROR "pronix_expected_files: no pkg-config modules given")
  endif()
  foreach(module IN LISTS ARG_MODULES)
    list(APPEND files "${ARG_LIBDIR}/pkgconfig/${module}.pc")
  endforeach()
  foreach(library IN ITEMS pronix pronix_base pronix_changelog pronix_flag pronix_imprex)
    set(file "${ARG_LIBDIR}/lib${library}")
    if(DEFINED ARG_SHARED)
      list(GET ARG_SHARED 0 version)
      list(GET ARG_SHARED 1 soversion)
      list(APPEND files "${file}.so" "${file}.so.${soversion}" "${file}.so.${version}")
    else()
      list(APPEND files "${file}.a")
    endif()
  endforeach()
  if(DEFINED ARG_PYTHON)
    list(GET ARG_PYTHON 0 package)
    list(GET ARG_PYTHON 1 extension)
    list(GET ARG_PYTHON 2 dist_info)
    foreach(file IN ITEMS __init__.py __main__.py _pronix.pyi py.typed ${extension})
      list(APPEND files "${package}/${file}")
    endforeach()
    # The distribution's record beside the package.
    get_filename_component(site "${package}" DIRECTORY)
    foreach(file IN ITEMS METADATA top_level.txt)
      list(APPEND files "${site}/${dist_info}/${file}")
    endforeach()
  endif()
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# pronix_check_files(<files> <label> LIBDIR <dir> CONFIG <config>
#                    MODULES <pkg-config modules...> [ZSH_DIR <dir>]
#                    [SHARED <version> <soversion>]
#                    [PYTHON <package dir> <extension file> <dist-info folder>])
#
# Fails, listing both, unless the sorted list <files> is exactly what an
# install delivers; <label> names where the files were found.
function(pronix_check_files files label)
  pronix_expected_files(expected ${ARGN})
  if(NOT files STREQUAL expected)
    string(REPLACE ";" "\n  " files "${files}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "${label}:\n  ${files}\nexpected:\n  ${expected}")
  endif()
endfunction()
