# Hardening of every binary that pronix builds: position-independent code,
# stack protector, _FORTIFY_SOURCE, stack-clash protection, control-flow
# protection (CET on x86, branch protection on 64-bit Arm), and full
# RELRO with BIND_NOW. Included from the project's own top directory, so
# the flags reach pronix's targets and not those of a parent project.
#
# The flags a user or a distribution passes (CXXFLAGS, dpkg-buildflags)
# still apply: a feature that those flags already set, on or off, is left
# to them, since options added here come later on the command line and
# would win. PRONIX_HARDEN=OFF leaves them all out.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# The flags added here are written to ${PROJECT_BINARY_DIR}/hardening.txt,
# one line "compile: ..." and one "link: ...", for what builds a program of
# its own with the same hardening (bench/startup.sh's floor) and for the
# tests that check them; and how the command is linked (below).
set(_pronix_compile_flags)
set(_pronix_link_flags)
if(PRONIX_HARDEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _pronix_config)
  set(_pronix_given "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_pronix_config}}")

  # Adds flag unless the flags given already match pattern, the flags that
  # set the same feature on or off.
  macro(_pronix_harden pattern flag)
    if(NOT _pronix_given MATCHES "${pattern}")
      list(APPEND _pronix_compile_flags "${flag}")
    endif()
  endmacro()
  _pronix_harden("-f(no-)?stack-protector" -fstack-protector-strong)
  _pronix_harden("-f(no-)?stack-clash-protection" -fstack-clash-protection)
  # Control-flow protection as the processor has it: CET on x86, branch
  # protection (pointer authentication and BTI) on 64-bit Arm.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    _pronix_harden("-f(no-)?cf-protection" -fcf-protection)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    _pronix_harden("-mbranch-protection=" -mbranch-protection=standard)
  endif()
  # _FORTIFY_SOURCE needs optimisation (glibc warns without it), and a
  # sanitizer must see the plain library calls to check them: a sanitizer
  # or fuzz build undefines it, for a compiler that would define it of its
  # own.
  if(_pronix_given MATCHES "-fsanitize=")
    _pronix_harden("_FORTIFY_SOURCE" -U_FORTIFY_SOURCE)
  else()
    _pronix_harden("_FORTIFY_SOURCE" "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  endif()
  # Relocations are resolved at start and the tables made read-only: a
  # small program pays for few of them.
  set(_pronix_link_flags -Wl,-z,relro -Wl,-z,now)
  add_compile_options(${_pronix_compile_flags})
  add_link_options(${_pronix_link_flags})
endif()

# How the command is linked with PRONIX_STATIC, asked of the linker by link
# checks, which a cross build can make too: static-pie where the toolchain
# has it, else (Debian 12 ships no rcrt1.o, its start file, for armhf or
# s390x) a dynamically linked PIE, which is loaded at a random address as
# well. Packed relative relocations (DT_RELR) where the linker makes them:
# one that does not know them for the processor only warns, so the check
# takes its warnings as errors. PRONIX_COMMAND_LINK is static-pie or pie,
# PRONIX_COMMAND_RELR ON or OFF.
set(PRONIX_COMMAND_LINK pie)
set(PRONIX_COMMAND_RELR OFF)
if(PRONIX_STATIC)
  include(CheckLinkerFlag)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  check_linker_flag(CXX -static-pie PRONIX_LINKER_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  if(PRONIX_LINKER_STATIC_PIE)
    set(PRONIX_COMMAND_LINK static-pie)
  endif()
  check_linker_flag(CXX "LINKER:--fatal-warnings,-z,pack-relative-relocs"
    PRONIX_LINKER_PACKS_RELOCATIONS)
  if(PRONIX_LINKER_PACKS_RELOCATIONS)
    set(PRONIX_COMMAND_RELR ON)
  endif()
endif()

list(JOIN _pronix_compile_flags " " _pronix_compile)
list(JOIN _pronix_link_flags " " _pronix_link)
# The command's link as two more lines, "command: static-pie" or
# "command: pie", and "packed-relocations: ON" or "OFF".
file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/hardening.txt"
  CONTENT "compile: ${_pronix_compile}\nlink: ${_pronix_link}\ncommand: ${PRONIX_COMMAND_LINK}\npacked-relocations: ${PRONIX_COMMAND_RELR}\n")
