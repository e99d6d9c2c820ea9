# What `cmake --install` delivers: the command with its manual, shell
# completions and documents, and the libraries as the CMake package
# `pronix` (find_package(pronix CONFIG), targets pronix::pronix,
# pronix::imprex, pronix::changelog, pronix::flag, pronix::base,
# pronix::imprex_gen and the function imprex_add_build_unit).
#
# Every rule names its component, which is also the Debian package that
# carries the files: `pronix` for what a user of the command needs (the
# command, its manual, completions and documents), `libpronix-dev` for what
# a C++ build needs (headers, archives, the CMake package), `imprex-gen`
# for the generator and its manual, which a build runs on the machine that
# builds, and `python3-pronix` for the Python module (python/). A rule
# without a component, or with one that debian/control does not name as a
# package, stops the configure: its files would be in no package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PRONIX_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/pronix")
set(PRONIX_LIBEXEC_DIR "${CMAKE_INSTALL_LIBEXECDIR}/pronix")
get_property(_pronix_libraries GLOBAL PROPERTY PRONIX_LIBRARIES)
# First, so that an install it refuses leaves nothing behind.
include(cmake/PronixPkgConfig.cmake)
# In a shared build the installed programs and libraries find the installed
# libraries relative to themselves, wherever the prefix is. The path runs
# between the full folders, since any of them may be given absolute.
if(PRONIX_SHARED_LIBS)
  function(_pronix_install_rpath dir)
    file(RELATIVE_PATH up "${dir}" "${CMAKE_INSTALL_FULL_LIBDIR}")
    if(NOT up STREQUAL "")
      string(PREPEND up "/")
    endif()
    set_property(TARGET ${ARGN} PROPERTY INSTALL_RPATH "$ORIGIN${up}")
  endfunction()
  _pronix_install_rpath("${CMAKE_INSTALL_FULL_BINDIR}" pronix_command)
  _pronix_install_rpath("${CMAKE_INSTALL_FULL_LIBEXECDIR}/pronix"
    pronix_imprex_gen)
  _pronix_install_rpath("${CMAKE_INSTALL_FULL_LIBDIR}" ${_pronix_libraries})
endif()

install(TARGETS pronix_command RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  COMPONENT pronix)
install(FILES doc/pronix.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
  COMPONENT pronix)
install(FILES completions/pronix.bash
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
  RENAME pronix COMPONENT pronix)
# Debian's zsh searches vendor-completions for the system's packages and
# site-functions only under /usr/local.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(PRONIX_ZSH_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
else()
  set(PRONIX_ZSH_DIR "${CMAKE_INSTALL_DATADIR}/zsh/site-functions")
endif()
# Kept in the cache, where the install's tests read it.
set(PRONIX_ZSH_DIR "${PRONIX_ZSH_DIR}" CACHE INTERNAL
  "Folder, under the install prefix, of the zsh completion")
install(FILES completions/_pronix DESTINATION "${PRONIX_ZSH_DIR}"
  COMPONENT pronix)
install(FILES completions/pronix.fish
  DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d"
  COMPONENT pronix)
install(FILES CHANGELOG.md LICENSE README.md
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT pronix)

install(TARGETS ${_pronix_libraries} pronix_imprex_gen EXPORT pronixTargets
  RUNTIME DESTINATION "${PRONIX_LIBEXEC_DIR}" COMPONENT imprex-gen
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT libpronix-dev
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT libpronix-dev
  FILE_SET HEADERS DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
    COMPONENT libpronix-dev
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES doc/imprex-gen.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
  COMPONENT imprex-gen)
install(EXPORT pronixTargets NAMESPACE pronix::
  DESTINATION "${PRONIX_CMAKE_INSTALL_DIR}" COMPONENT libpronix-dev)

# The package's components: the libraries and imprex-gen, by the names
# they are exported under.
set(PRONIX_COMPONENTS)
foreach(target IN LISTS _pronix_libraries ITEMS pronix_imprex_gen)
  get_target_property(name ${target} EXPORT_NAME)
  list(APPEND PRONIX_COMPONENTS ${name})
endforeach()
configure_package_config_file(cmake/pronixConfig.cmake.in
  "${PROJECT_BINARY_DIR}/pronixConfig.cmake"
  INSTALL_DESTINATION "${PRONIX_CMAKE_INSTALL_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/pronixConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY ${PRONIX_COMPATIBILITY})
install(FILES
  "${PROJECT_BINARY_DIR}/pronixConfig.cmake"
  "${PROJECT_BINARY_DIR}/pronixConfigVersion.cmake"
  cmake/PronixDependencies.cmake
  imprex/ImprexBuildUnit.cmake
  imprex/revision.cmake
  DESTINATION "${PRONIX_CMAKE_INSTALL_DIR}" COMPONENT libpronix-dev)

# Checked once the whole tree is configured, since python/ adds its rules
# after this file.
function(_pronix_check_components)
  get_cmake_property(components COMPONENTS)
  file(STRINGS "${PROJECT_SOURCE_DIR}/debian/control" packages REGEX "^Package: ")
  list(TRANSFORM packages REPLACE "^Package: *" "")
  foreach(component IN LISTS components)
    if(NOT component IN_LIST packages)
      message(FATAL_ERROR "An install rule's component \"${component}\" is none of debian/control's packages (${packages}): each rule names the package of its files as its COMPONENT")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _pronix_check_components)
