# A build for 64-bit Arm Linux with Debian's cross compilers
# (crossbuild-essential-arm64):
#   cmake -S . -B build/arm64 --toolchain cmake/aarch64-linux-gnu.cmake
# Libraries come from the arm64 packages (libre2-dev:arm64 ...), which
# pkg-config finds given PKG_CONFIG_LIBDIR; imprex-gen, which the build
# runs, is the build machine's, found on PATH or in IMPREX_GEN_EXECUTABLE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
