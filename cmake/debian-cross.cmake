# A build for another Debian architecture with Debian's cross compilers
# (crossbuild-essential-ARCH), named by the architecture's GNU type:
#   cmake -S . -B build/arm64 --toolchain cmake/debian-cross.cmake \
#     -DPRONIX_CROSS_GNU_TYPE=$(dpkg-architecture -a arm64 -q DEB_HOST_GNU_TYPE)
# Libraries come from the architecture's packages (libre2-dev:arm64 ...),
# which pkg-config finds given PKG_CONFIG_LIBDIR; imprex-gen, which the
# build runs, is the build machine's, found on PATH or in
# IMPREX_GEN_EXECUTABLE.
if(NOT PRONIX_CROSS_GNU_TYPE)
  message(FATAL_ERROR "cmake/debian-cross.cmake needs PRONIX_CROSS_GNU_TYPE, such as aarch64-linux-gnu")
endif()
# The checks that compile test programs read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PRONIX_CROSS_GNU_TYPE)
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${PRONIX_CROSS_GNU_TYPE}")
set(CMAKE_C_COMPILER ${PRONIX_CROSS_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${PRONIX_CROSS_GNU_TYPE}-g++)
