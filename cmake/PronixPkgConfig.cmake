# pkg-config files for builds that do not use CMake (a Makefile, Meson):
# for each library its module, which its property PRONIX_PKG_CONFIG names,
# and the module pronix, which requires them all. The templates in
# pkgconfig/ give each module's description and requirements; a library
# whose dependencies reach its users' link differently when it is static
# (they link them too: Requires, Libs) and when it is shared (it brings its
# own: Requires.private, Libs.private) has one template of each kind, in
# pkgconfig/static/ and pkgconfig/shared/, which the configure holds to the
# same text in every other line. Filled in here with the folders
# and the version. The build writes the modules' names, one a line, to
# pkgconfig/modules.txt in the build tree, where the install tests read
# them.
#
# The folders are named from the file's own (${pcfiledir}), so that an
# install with --prefix or DESTDIR elsewhere gets files that point where
# they are; a folder given absolute stays so. An install to /usr, the
# system's prefix, names /usr itself instead, since pkg-config recognises
# its own folders only so (-I/usr/include, -L/usr/lib/<triplet>) and leaves
# them out: a system -L early on a link line would take the place of a
# caller's own folder of a library such as utf8proc. Which of the two is
# decided when installing, by the prefix of that install (the configured
# one, as Debian's packages install, or cmake --install --prefix), so that
# a tree configured for one prefix and installed to another names where
# its files are. An absolute library folder fixes
# the place of the files, so the prefix they name is the configured one,
# and an install to another prefix is refused. So is a prefix with a
# blank: pkg-config writes it as "\ ", which a Makefile's shell takes but
# Meson's find_program does not.
#
# Needs PRONIX_LIBEXEC_DIR, where imprex-gen is installed, and
# _pronix_libraries, the libraries.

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

set(_pronix_pc_modules)
foreach(library IN LISTS _pronix_libraries)
  get_target_property(module ${library} PRONIX_PKG_CONFIG)
  list(APPEND _pronix_pc_modules ${module})
endforeach()
list(JOIN _pronix_pc_modules " " PRONIX_PC_MODULES)
list(PREPEND _pronix_pc_modules pronix)
list(JOIN _pronix_pc_modules "\n" _pronix_pc_list)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/modules.txt"
  CONTENT "${_pronix_pc_list}\n" @ONLY)

if(PRONIX_SHARED_LIBS)
  set(_pronix_pc_kind shared)
else()
  set(_pronix_pc_kind static)
endif()
# Writes a module from its template for the kind of library built, with the
# prefix given, into the folder <dir> of the build tree.
function(_pronix_pc_write module dir PRONIX_PC_PREFIX)
  set(template "pkgconfig/${module}.pc.in")
  if(EXISTS "${PROJECT_SOURCE_DIR}/pkgconfig/${_pronix_pc_kind}/${module}.pc.in")
    set(template "pkgconfig/${_pronix_pc_kind}/${module}.pc.in")
  endif()
  configure_file("${template}" "${PROJECT_BINARY_DIR}/${dir}/${module}.pc" @ONLY)
endfunction()
# A module with templates of both kinds says the same in each but for how
# its dependencies reach the link (Requires, Libs and their comments).
function(_pronix_pc_check module)
  set(dir "${PROJECT_SOURCE_DIR}/pkgconfig")
  if(NOT EXISTS "${dir}/static/${module}.pc.in" AND NOT EXISTS "${dir}/shared/${module}.pc.in")
    return()
  endif()
  foreach(kind IN ITEMS static shared)
    if(NOT EXISTS "${dir}/${kind}/${module}.pc.in" OR EXISTS "${dir}/${module}.pc.in")
      message(FATAL_ERROR "pronix: the module ${module} needs one template in each of pkgconfig/static/ and pkgconfig/shared/, and none in pkgconfig/")
    endif()
    file(STRINGS "${dir}/${kind}/${module}.pc.in" ${kind})
    list(FILTER ${kind} EXCLUDE REGEX "^(#|Requires|Libs)")
  endforeach()
  if(NOT static STREQUAL shared)
    message(FATAL_ERROR "pronix: pkgconfig/static/${module}.pc.in and pkgconfig/shared/${module}.pc.in differ in more than Requires and Libs")
  endif()
endfunction()
set(_pronix_pc_files)
foreach(module IN LISTS _pronix_pc_modules)
  _pronix_pc_check(${module})
  _pronix_pc_write(${module} pkgconfig "${PRONIX_PC_PREFIX}")
  if(NOT _pronix_fixed_prefix)
    _pronix_pc_write(${module} pkgconfig/usr /usr)
  endif()
  list(APPEND _pronix_pc_files "${module}.pc")
endforeach()
if(_pronix_fixed_prefix)
  list(TRANSFORM _pronix_pc_files PREPEND "${PROJECT_BINARY_DIR}/pkgconfig/")
  install(FILES ${_pronix_pc_files}
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT libpronix-dev)
else()
  list(TRANSFORM _pronix_pc_files
    REPLACE "(.+)" "\"${PROJECT_BINARY_DIR}/pkgconfig/\${_pronix_pc_dir}\\1\"")
  list(JOIN _pronix_pc_files " " _pronix_pc_files)
  install(CODE "
    cmake_path(SET _pronix_pc_dir NORMALIZE \"\${CMAKE_INSTALL_PREFIX}/\")
    if(_pronix_pc_dir STREQUAL \"/usr/\")
      set(_pronix_pc_dir usr/)
    else()
      set(_pronix_pc_dir \"\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
      TYPE FILE FILES ${_pronix_pc_files})" COMPONENT libpronix-dev)
endif()
