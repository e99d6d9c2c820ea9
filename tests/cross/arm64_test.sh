#!/usr/bin/env bash
# Builds pronix for 64-bit Arm on this machine, in a throwaway Debian 12
# root that knows arm64 as a foreign architecture, so that this machine's
# dpkg architectures and packages stay as they are (testing/throwaway_root.sh,
# as autopkgtest.sh makes its root). In it, in_root.sh:
#   - configures and builds the tree with Debian's cross compilers
#     (cmake/aarch64-linux-gnu.cmake), the arm64 libraries and the build
#     machine's imprex-gen on PATH, and runs the command under qemu-aarch64
#     and the libraries' tests through CMAKE_CROSSCOMPILING_EMULATOR;
#   - builds the Debian packages with dpkg-buildpackage -a arm64
#     -Pcross,nocheck,nopython, installs the arm64 and this machine's libpronix-dev
#     side by side, and builds and runs examples/hello against the arm64
#     one.
#
# Usage: arm64_test.sh SOURCE_DIR DEB_DIR WORK_DIR
# DEB_DIR holds this machine's packages of the tree (install.deb builds
# them): imprex-gen, the build machine's generator, and libpronix-dev.
set -euo pipefail
src=$(cd "$1" && pwd)
debs=$(cd "$2" && pwd)
. "$src/testing/script.sh"

if [ "$(dpkg --print-architecture)" != amd64 ]; then
  fail "the arm64 cross build runs on amd64, not $(dpkg --print-architecture)"
fi
# shellcheck source=testing/throwaway_root.sh
. "$src/testing/throwaway_root.sh"
throwaway_root "$3"

for p in imprex-gen libpronix-dev; do
  compgen -G "$debs/${p}_*_amd64.deb" >/dev/null || fail "no ${p}_*_amd64.deb in $debs"
done

# The cross compilers, the arm64 libraries that pronix and its tests
# build against, qemu to run what is built, and what the package build
# needs; this machine's libraries too, for its libpronix-dev beside the
# arm64 one. No recommends: qemu-user's, qemu-user-binfmt, would register
# the emulator with this machine's kernel. Without manual pages and
# translations, which nothing here reads, and without syncing each file,
# the root is made sooner.
packages=(
  crossbuild-essential-arm64 build-essential qemu-user cmake ninja-build
  pkg-config git debhelper libre2-dev:arm64 libutf8proc-dev:arm64
  libgtest-dev:arm64 pkg-config:arm64 libre2-dev libutf8proc-dev
)
make_root cross --architectures=amd64,arm64 \
  --aptopt='APT::Install-Recommends "false"' --dpkgopt=force-unsafe-io \
  --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
  --include="$(IFS=,; echo "${packages[*]}")"

# The tree as a clone with the working copy's files, as the package test
# builds it; the packages of this machine beside it.
"${sudo[@]}" "$src/testing/copy_tree.sh" --clone "$src" "$root/src"
"${sudo[@]}" mkdir -p "$root/debs"
"${sudo[@]}" cp "$debs"/imprex-gen_*_amd64.deb "$debs"/libpronix-dev_*_amd64.deb "$root/debs/"

start=$SECONDS
status=0
in_namespace 3600 chroot "$root" /bin/bash /src/tests/cross/in_root.sh 2>&1 |
  tee "$work/in_root.log" || status=$?
echo "cross: status $status in $((SECONDS - start)) s"
# The arm64 packages outlive the root, to be looked at.
"${sudo[@]}" cp "$root"/pkg/*.deb "$work/" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  line=$(grep '^FAIL: ' "$work/in_root.log" | tail -n 1 || true)
  fail "${line#FAIL: }${line:+; }the whole output is in $work/in_root.log"
fi
