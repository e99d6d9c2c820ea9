# pkg-config files for builds that do not use CMake (a Makefile, Meson):
# the templates in pkgconfig/, one module pronix-<name> per library and the
# module pronix, which requires them all, each with its description and
# requirements. Filled in here with the folders, the version and how a
# library's own dependencies reach its users' link.
#
# The folders are named from the file's own (${pcfiledir}), so that an
# install with --prefix or DESTDIR elsewhere gets files that point where
# they are; a folder given absolute stays so. An absolute library folder
# fixes the place of the files, so the prefix they name is the configured
# one, and an install to another prefix is refused. So is a prefix with a
# blank: pkg-config writes it as "\ ", which a Makefile's shell takes but
# Meson's find_program does not.
#
# A template names what its library links privately as the variable
# linked: a static library's users link it too (PRONIX_PC_STATIC puts it in
# Requires or Libs); a shared library brings its own (PRONIX_PC_SHARED puts
# it in Requires.private or Libs.private).
#
# Needs PRONIX_LIBEXEC_DIR, where imprex-gen is installed.

# A folder as the files name it: under ${prefix}, unless given absolute.
function(_pronix_pc_folder dir out)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "\${prefix}/${dir}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

set(_pronix_fixed_prefix "")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PRONIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(_pronix_fixed_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _pronix_up "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig"
    "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" _pronix_up "${_pronix_up}")
  set(PRONIX_PC_PREFIX "\${pcfiledir}/${_pronix_up}")
endif()
# Each refusal is one line: CMake keeps a line that starts with a blank whole.
install(CODE "
  set(fixed \"${_pronix_fixed_prefix}\")
  if(CMAKE_INSTALL_PREFIX MATCHES \"[ \t]\")
    message(FATAL_ERROR \" pronix: the install prefix \\\"\${CMAKE_INSTALL_PREFIX}\\\" holds a blank, which pkg-config files cannot name for make and Meson alike\")
  elseif(fixed AND NOT CMAKE_INSTALL_PREFIX STREQUAL fixed)
    message(FATAL_ERROR \" pronix: the pkg-config files in the absolute CMAKE_INSTALL_LIBDIR name the prefix \${fixed}, not \${CMAKE_INSTALL_PREFIX}: configure with the prefix to install to\")
  endif()" COMPONENT libpronix-dev)
_pronix_pc_folder("${CMAKE_INSTALL_LIBDIR}" PRONIX_PC_LIBDIR)
_pronix_pc_folder("${CMAKE_INSTALL_INCLUDEDIR}" PRONIX_PC_INCLUDEDIR)
get_target_property(_pronix_gen_name pronix_imprex_gen OUTPUT_NAME)
_pronix_pc_folder("${PRONIX_LIBEXEC_DIR}/${_pronix_gen_name}"
  PRONIX_PC_IMPREX_GEN)
# utf8proc's link flags, its folder only where the linker would not look.
set(PRONIX_UTF8PROC_LIBS)
foreach(dir IN LISTS _pronix_utf8proc_LIBRARY_DIRS)
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    list(APPEND PRONIX_UTF8PROC_LIBS "-L${dir}")
  endif()
endforeach()
list(TRANSFORM _pronix_utf8proc_LIBRARIES PREPEND -l OUTPUT_VARIABLE _pronix_libs)
list(APPEND PRONIX_UTF8PROC_LIBS ${_pronix_libs})
list(JOIN PRONIX_UTF8PROC_LIBS " " PRONIX_UTF8PROC_LIBS)
if(PRONIX_SHARED_LIBS)
  set(PRONIX_PC_STATIC "")
  set(PRONIX_PC_SHARED "\${linked}")
else()
  set(PRONIX_PC_STATIC "\${linked}")
  set(PRONIX_PC_SHARED "")
endif()

foreach(module IN ITEMS pronix pronix-base pronix-changelog pronix-flag
    pronix-imprex pronix-pronix)
  configure_file("pkgconfig/${module}.pc.in"
    "${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT libpronix-dev)
endforeach()
