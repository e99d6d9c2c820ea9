# Hardening of every binary that pronix builds: position-independent code,
# stack protector, _FORTIFY_SOURCE, stack-clash protection, CET, and full
# RELRO with BIND_NOW. Included from the project's own top directory, so
# the flags reach pronix's targets and not those of a parent project.
#
# The flags a user or a distribution passes (CXXFLAGS, dpkg-buildflags)
# still apply: a feature that those flags already set, on or off, is left
# to them, since options added here come later on the command line and
# would win.
option(PRONIX_HARDEN "Build pronix's binaries with hardening flags" ON)

# Static libraries are linked into position-independent executables, so
# they are position-independent too.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

if(PRONIX_HARDEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _pronix_config)
  set(_pronix_given "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_pronix_config}}")

  # Each entry: a pattern of the flags that set a feature, then the flags
  # that turn it on.
  set(_pronix_hardening
    "-f(no-)?stack-protector|-fstack-protector-strong"
    "-f(no-)?stack-clash-protection|-fstack-clash-protection"
    "-f(no-)?cf-protection|-fcf-protection")
  # _FORTIFY_SOURCE needs optimisation (glibc warns without it), and a
  # sanitizer must see the plain library calls to check them.
  if(NOT _pronix_given MATCHES "-fsanitize=")
    list(APPEND _pronix_hardening
      "_FORTIFY_SOURCE|$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  endif()
  foreach(_pronix_entry IN LISTS _pronix_hardening)
    string(REPLACE "|" ";" _pronix_entry "${_pronix_entry}")
    list(POP_BACK _pronix_entry _pronix_flag)
    string(REPLACE ";" "|" _pronix_pattern "${_pronix_entry}")
    if(NOT _pronix_given MATCHES "${_pronix_pattern}")
      add_compile_options("${_pronix_flag}")
    endif()
  endforeach()
  # Relocations are resolved at start and the tables made read-only: a
  # small program pays for few of them.
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
