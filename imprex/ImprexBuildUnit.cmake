# imprex_add_build_unit(TARGET <target> PACKAGE <name> CHANGELOG <file>)
#
# Stamps the programs of <target> with a build record: the package name,
# the source revision and the version that the changelog states. At every
# build the revision is read from git and imprex-gen fills the package's
# template into a generated unit, build_imprex.cpp, whose start-up code
# installs the record; the unit is rewritten only when its bytes change, so
# an unchanged tree rebuilds nothing. A tree without git uses
# IMPREX_REVISION. A changelog without a version, or values that cannot
# stand in the unit, fail the build.
#
# <target> is an executable, whose unit is one of its sources, or a static,
# shared, object or interface library. A library's unit goes to each
# program that links the library, not into the library: a static archive's
# unit would be dropped by the link, since nothing names it, and a shared
# library's would install the record in the library's own copy of a static
# pronix::imprex, which the program does not read. It is compiled once, in
# the object library <target>_imprex_unit, whose object file the library's
# link interface carries; a caller that installs and exports the library
# installs that object library with it. A module library, which no program
# links, is refused. A library's unit is compiled with IMPREX_LIBRARY_UNIT,
# so that a program's own record wins over it, and the first library's
# over a later one (imprex::Use).
#
# The generator runs on the machine that builds: in a cross build
# (CMAKE_CROSSCOMPILING) the pronix::imprex_gen that is built or installed
# for the other machine would not run there, so imprex-gen is taken from
# IMPREX_GEN_EXECUTABLE, or found on PATH, as CMake finds protobuf's protoc.
# It must be the imprex-gen of the same pronix version. Outside a cross
# build a given IMPREX_GEN_EXECUTABLE is used too.
#
# The same file serves the pronix tree, a parent that adds that tree with
# add_subdirectory or FetchContent, and the installed package; the function
# is called from the caller's directories, so it reaches its script through
# the folder it was defined in and the generator through the target
# pronix::imprex_gen (an alias in the tree, imported when installed), never
# through variables of the directory that included this file.
set(IMPREX_REVISION "0000000" CACHE STRING
  "Revision stamped into build units when the source tree is not a git checkout")

function(imprex_add_build_unit)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;PACKAGE;CHANGELOG" "")
  if(DEFINED ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "imprex_add_build_unit: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  # A package may be named n or Off, which if() reads as false.
  foreach(keyword IN ITEMS TARGET PACKAGE CHANGELOG)
    if(NOT DEFINED ARG_${keyword} OR ARG_${keyword} STREQUAL "")
      message(FATAL_ERROR "imprex_add_build_unit needs TARGET, PACKAGE and CHANGELOG, each with a value")
    endif()
  endforeach()
  set(target "${ARG_TARGET}")
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "imprex_add_build_unit: no target named ${target}")
  endif()
  get_target_property(type "${target}" TYPE)
  get_target_property(imported "${target}" IMPORTED)
  get_target_property(aliased "${target}" ALIASED_TARGET)
  if(imported OR aliased)
    message(FATAL_ERROR "imprex_add_build_unit: ${target} is an imported or alias target, to which no unit can be added: name the target that its project defines")
  endif()
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
    message(FATAL_ERROR "imprex_add_build_unit: ${target} is a ${type} target, which no program links, so its build record would reach no program: give the program's own target, or a library that it links")
  endif()

  # The generator: one for this machine.
  set(generator_target "")
  if(IMPREX_GEN_EXECUTABLE)
    set(generator "${IMPREX_GEN_EXECUTABLE}")
  elseif(CMAKE_CROSSCOMPILING)
    find_program(IMPREX_GEN_EXECUTABLE imprex-gen NO_CMAKE_FIND_ROOT_PATH
      DOC "imprex-gen for the machine that builds, which writes the build units of a cross build")
    if(NOT IMPREX_GEN_EXECUTABLE)
      message(FATAL_ERROR "imprex_add_build_unit: a cross build runs imprex-gen on the machine that builds, and none was found on PATH: install pronix's imprex-gen for this machine, or give its path in IMPREX_GEN_EXECUTABLE")
    endif()
    set(generator "${IMPREX_GEN_EXECUTABLE}")
  elseif(TARGET pronix::imprex_gen)
    set(generator "$<TARGET_FILE:pronix::imprex_gen>")
    # Built first when it is built here; an imported one already is.
    get_target_property(generator_target pronix::imprex_gen ALIASED_TARGET)
  else()
    message(FATAL_ERROR "imprex_add_build_unit needs the target pronix::imprex_gen: find_package(pronix) or add the pronix tree first")
  endif()

  get_filename_component(changelog "${ARG_CHANGELOG}" ABSOLUTE
    BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_imprex")
  set(out "${dir}/build_imprex.cpp")
  set(revision "${dir}/revision")
  file(MAKE_DIRECTORY "${dir}")
  find_package(Git QUIET)
  # Two steps, so that a refusal of imprex-gen reaches the build log as
  # its own one line.
  add_custom_target(${target}_build_imprex
    COMMAND "${CMAKE_COMMAND}"
      "-DOUTPUT=${revision}"
      "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
      "-DTREE=${CMAKE_SOURCE_DIR}"
      "-DGIT=${GIT_EXECUTABLE}"
      "-DFALLBACK_REVISION=${IMPREX_REVISION}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/revision.cmake"
    COMMAND "${generator}"
      --package "${ARG_PACKAGE}"
      --revision-file "${revision}"
      --changelog "${changelog}"
      --output "${out}"
    BYPRODUCTS "${out}" "${revision}"
    COMMENT "Writing the build unit of ${target} from ${changelog}"
    VERBATIM)
  if(generator_target)
    add_dependencies(${target}_build_imprex "${generator_target}")
  endif()

  # The unit's record is a static object, whose destructor 32-bit Arm
  # compilers register through __aeabi_atexit: libstdc++ exports it, but
  # Debian 12's libstdc++6 symbols file does not name it, so dpkg-shlibdeps
  # would find it "in none of the libraries" for the program. atexit, from
  # libc_nonshared, registers it with __cxa_atexit and the object's
  # __dso_handle as __aeabi_atexit does. The unit has no thread_local
  # object, whose destructor this would not leave as it was.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_SIZEOF_VOID_P EQUAL 4
      AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_source_files_properties("${out}" TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS -fno-use-cxa-atexit)
  endif()

  if(type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE "${out}")
    add_dependencies(${target} ${target}_build_imprex)
    return()
  endif()
  # Position-independent, so that it links into a shared library that
  # links <target> as well as into a program.
  set(unit ${target}_imprex_unit)
  add_library(${unit} OBJECT "${out}")
  set_target_properties(${unit} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # A library's record yields to the program's own (<pronix/imprex.hpp>).
  target_compile_definitions(${unit} PRIVATE IMPREX_LIBRARY_UNIT)
  target_link_libraries(${unit} PUBLIC pronix::imprex)
  add_dependencies(${unit} ${target}_build_imprex)
  # Appended to the property, which either signature of the caller's
  # target_link_libraries calls on <target> leaves as it is. The objects
  # themselves are named, since an object library's objects reach only
  # what links it directly; $<TARGET_NAME> lets install(EXPORT) give the
  # name its namespace there too.
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES
    ${unit} "$<TARGET_OBJECTS:$<TARGET_NAME:${unit}>>")

  # Once the whole project is read, its shared libraries' links are known.
  set_property(GLOBAL APPEND PROPERTY IMPREX_UNIT_LIBRARIES "${target}")
  get_property(deferred GLOBAL PROPERTY IMPREX_UNIT_CHECK_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY IMPREX_UNIT_CHECK_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
      CALL _imprex_check_shared_links)
  endif()
endfunction()

# Sets <out> to the targets of <dir> and of the folders below it.
function(_imprex_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _imprex_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Sets <out> to the targets that <items>, a link list, brings into a link,
# through their link interfaces. Of generator expressions only LINK_ONLY
# is looked into.
function(_imprex_link_closure items out)
  set(seen "")
  set(todo ${items})
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "[$]<" OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(real "${item}" ALIASED_TARGET)
    if(real)
      set(item "${real}")
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(next "${item}" INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND todo ${next})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# A library's unit that a shared or module library links, and does not
# pass on to the programs that link that one, starts inside it. With a
# static pronix::imprex it installs its record in that library's own copy
# of it, which no program reads: refused, naming both.
function(_imprex_check_shared_links)
  if(NOT TARGET pronix::imprex)
    return()
  endif()
  get_target_property(imprex pronix::imprex ALIASED_TARGET)
  if(NOT imprex)
    set(imprex pronix::imprex)
  endif()
  get_target_property(imprex_type "${imprex}" TYPE)
  if(NOT imprex_type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  get_property(stamped GLOBAL PROPERTY IMPREX_UNIT_LIBRARIES)
  _imprex_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type "${target}" TYPE)
    if(NOT type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    get_target_property(links "${target}" LINK_LIBRARIES)
    get_target_property(passed "${target}" INTERFACE_LINK_LIBRARIES)
    _imprex_link_closure("${links}" linked)
    _imprex_link_closure("${passed}" passed_on)
    foreach(library IN LISTS linked)
      if(library IN_LIST stamped AND NOT library IN_LIST passed_on)
        string(TOLOWER "${type}" kind)
        string(REPLACE "_library" "" kind "${kind}")
        message(FATAL_ERROR "imprex_add_build_unit: the ${kind} library ${target} links ${library} without passing it on, so ${library}'s build unit would start inside ${target} and install its record in ${target}'s own copy of the static pronix::imprex, which no program reads: link ${library} PUBLIC or INTERFACE, or to the programs themselves, or build pronix's libraries shared")
      endif()
    endforeach()
  endforeach()
endfunction()
