# pkg-config files for builds that do not use CMake (a Makefile, Meson): one
# module pronix-<exported name> per library of PRONIX_LIBRARIES, with what
# its link needs, and the module pronix, which needs them all. The modules
# pronix and pronix-imprex carry the variable imprex_gen, the path of the
# installed imprex-gen, which writes a program's build unit.
#
# What a static library links privately (RE2, utf8proc, another pronix
# library) is on every link that uses it, so there it is Requires; a shared
# library brings its own, and it is Requires.private.
#
# The files are written at install time, when the prefix is known: a
# `cmake --install --prefix` elsewhere gets files that point there.
#
# Needs PRONIX_LIBEXEC_DIR, where imprex-gen is installed.

set(_pronix_pc_dir "${PROJECT_BINARY_DIR}/pkgconfig")
# An install folder as a .pc file names it: under ${prefix}, unless it was
# given absolute.
function(_pronix_pc_folder dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
_pronix_pc_folder("${CMAKE_INSTALL_LIBDIR}" _pronix_pc_libdir)
_pronix_pc_folder("${CMAKE_INSTALL_INCLUDEDIR}" _pronix_pc_includedir)
_pronix_pc_folder("${PRONIX_LIBEXEC_DIR}" _pronix_pc_libexec)
get_target_property(_pronix_gen_name pronix_imprex_gen OUTPUT_NAME)

# The module of a link item: pronix-<exported name> for one of pronix's
# libraries, the module an imported target was found from for the others.
function(_pronix_pc_module item out)
  get_target_property(module ${item} PRONIX_PKG_MODULE)
  if(NOT module)
    get_target_property(export ${item} EXPORT_NAME)
    set(module "pronix-${export}")
  endif()
  set(${out} "${module}" PARENT_SCOPE)
endfunction()

# Writes <module>.pc.in, for the install rule to fill in the prefix.
function(_pronix_pc_write module description requires requires_private libs)
  set(text "prefix=@CMAKE_INSTALL_PREFIX@
libdir=${_pronix_pc_libdir}
includedir=${_pronix_pc_includedir}
")
  if(module STREQUAL "pronix" OR module STREQUAL "pronix-imprex")
    string(APPEND text "imprex_gen=${_pronix_pc_libexec}/${_pronix_gen_name}\n")
  endif()
  string(APPEND text "
Name: ${module}
Description: ${description}
Version: ${PROJECT_VERSION}
")
  list(JOIN requires " " requires)
  list(JOIN requires_private " " requires_private)
  if(requires)
    string(APPEND text "Requires: ${requires}\n")
  endif()
  if(requires_private)
    string(APPEND text "Requires.private: ${requires_private}\n")
  endif()
  if(libs)
    string(APPEND text "Libs: -L\${libdir} ${libs}\nCflags: -I\${includedir}\n")
  endif()
  file(GENERATE OUTPUT "${_pronix_pc_dir}/${module}.pc.in" CONTENT "${text}")
  # At install time CMAKE_INSTALL_PREFIX is the prefix installed to.
  set(in "${_pronix_pc_dir}/${module}.pc.in")
  install(CODE "
    set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${module}.pc\")
    message(STATUS \"Installing: \${pc}\")
    configure_file(\"${in}\" \"\${pc}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")"
    COMPONENT libpronix-dev)
endfunction()

get_property(_pronix_libraries GLOBAL PROPERTY PRONIX_LIBRARIES)
set(_pronix_all_modules)
foreach(library IN LISTS _pronix_libraries)
  get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
  get_target_property(direct ${library} LINK_LIBRARIES)
  set(public)
  foreach(item IN LISTS interface)
    # A static library's private dependencies are $<LINK_ONLY:...> here.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(TARGET ${item})
      _pronix_pc_module(${item} module)
      list(APPEND public ${module})
    endif()
  endforeach()
  set(private)
  foreach(item IN LISTS direct)
    if(TARGET ${item})
      _pronix_pc_module(${item} module)
      if(NOT module IN_LIST public)
        list(APPEND private ${module})
      endif()
    endif()
  endforeach()
  # The first sentence of the header's opening comment.
  get_target_property(header ${library} PRONIX_HEADER)
  file(READ "${PROJECT_SOURCE_DIR}/include/pronix/${header}" comment)
  string(REGEX MATCH "^(// [^\n]*\n)+" comment "${comment}")
  string(REGEX REPLACE "// " "" comment "${comment}")
  string(REPLACE "\n" " " comment "${comment}")
  string(REGEX MATCH "^[^.]*\\." description "${comment}")
  get_target_property(name ${library} OUTPUT_NAME)
  if(NOT name)
    set(name ${library})
  endif()
  _pronix_pc_module(${library} module)
  _pronix_pc_write(${module} "pronix: ${description}" "${public}" "${private}"
    "-l${name}")
  list(APPEND _pronix_all_modules ${module})
endforeach()
_pronix_pc_write(pronix "pronix's libraries: words, the build record with -v and -vv, the option set, the changelog reader"
  "${_pronix_all_modules}" "" "")
