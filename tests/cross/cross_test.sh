#!/usr/bin/env bash
# Builds pronix for another Debian architecture ARCH on this machine, in a
# throwaway Debian 12 root of its own that knows ARCH as a foreign
# architecture, so that this machine's dpkg architectures and packages stay
# as they are (testing/throwaway_root.sh, as autopkgtest.sh makes its
# root). A root for each architecture, from bookworm's main alone:
# Debian's other suites need not carry a library of one version for every
# architecture (bookworm-security's libc6 had no s390x build of its newer
# version, so amd64's and s390x's could not both install), and Multi-Arch:
# same needs one version on all the architectures of a root. In it,
# in_root.sh:
#   - configures and builds the tree with Debian's cross compilers
#     (cmake/debian-cross.cmake), ARCH's libraries and the build machine's
#     imprex-gen on PATH; runs the command (under qemu-user where ARCH
#     needs it) every way run_cases.sh runs it, and seeded_words; checks
#     the control-flow protection in the notes of every object; and runs the
#     libraries' tests through CMAKE_CROSSCOMPILING_EMULATOR, more than
#     none in each folder;
#   - builds the Debian packages with dpkg-buildpackage -a ARCH and the
#     profiles cross, nocheck and nopython, installs ARCH's and this
#     machine's libpronix-dev side by side, and builds and runs
#     examples/hello against ARCH's.
# Then, outside the root, compare_cases.sh compares the foreign command's
# runs and seeded words with those of this machine's, which never entered
# the root.
#
# Usage: cross_test.sh ARCH SOURCE_DIR DEB_DIR WORK_DIR PRONIX SEEDED_WORDS
# DEB_DIR holds this machine's packages of the tree (install.deb builds
# them): imprex-gen, the build machine's generator, and libpronix-dev.
# PRONIX and SEEDED_WORDS: this machine's command and seeded_words, whose
# output the foreign ones must match.
set -euo pipefail
arch=$1
src=$(cd "$2" && pwd)
debs=$(cd "$3" && pwd)
native_pronix=$5 native_seeded=$6
. "$src/testing/script.sh"
. "$src/tests/cross/architectures.sh"
architecture "$arch"

if [ "$(dpkg --print-architecture)" != amd64 ]; then
  fail "the cross build runs on amd64, not $(dpkg --print-architecture)"
fi
# shellcheck source=testing/throwaway_root.sh
. "$src/testing/throwaway_root.sh"
throwaway_root "$4"

for p in imprex-gen libpronix-dev; do
  compgen -G "$debs/${p}_*_amd64.deb" >/dev/null || fail "no ${p}_*_amd64.deb in $debs"
done

# The cross compilers, ARCH's libraries that pronix and its tests build
# against, qemu to run what is built, and what the package build needs;
# this machine's libraries too, for its libpronix-dev beside ARCH's. No
# recommends: qemu-user's, qemu-user-binfmt, would register the emulator
# with this machine's kernel. Without manual pages and translations, which
# nothing here reads, and without syncing each file, the root is made
# sooner.
packages=(
  "crossbuild-essential-$arch" build-essential qemu-user cmake ninja-build
  pkg-config git debhelper "libre2-dev:$arch" "libutf8proc-dev:$arch"
  "libgtest-dev:$arch" "pkg-config:$arch" libre2-dev libutf8proc-dev
)
make_root "cross $arch" --architectures="amd64,$arch" \
  --aptopt='APT::Install-Recommends "false"' --dpkgopt=force-unsafe-io \
  --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
  --include="$(IFS=,; echo "${packages[*]}")" -- "deb http://deb.debian.org/debian bookworm main"

# The tree as a clone with the working copy's files, as the package test
# builds it; the packages of this machine beside it.
"${sudo[@]}" "$src/testing/copy_tree.sh" --clone "$src" "$root/src"
"${sudo[@]}" mkdir -p "$root/debs"
"${sudo[@]}" cp "$debs"/imprex-gen_*_amd64.deb "$debs"/libpronix-dev_*_amd64.deb "$root/debs/"
# This machine's command run every way, and its seeded words, for the
# foreign ones to match.
"$src/tests/cross/run_cases.sh" "$work/native" "$native_pronix"
"$native_seeded" >"$work/native/seeded_words.txt" || fail "$native_seeded: status $?"

start=$SECONDS
status=0
in_namespace 3600 chroot "$root" /bin/bash /src/tests/cross/in_root.sh "$arch" 2>&1 |
  tee "$work/in_root.log" || status=$?
echo "cross: status $status in $((SECONDS - start)) s"
# ARCH's packages outlive the root, to be looked at.
"${sudo[@]}" cp "$root"/pkg/*.deb "$work/" 2>/dev/null || true
# The foreign runs and seeded words beside this machine's, where the run
# got as far as making them, whatever failed after.
compared=none
if "${sudo[@]}" test -f "$root/build/cases/seeded_words.txt"; then
  "${sudo[@]}" cp -r "$root/build/cases" "$work/foreign"
  compared=0
  "$src/tests/cross/compare_cases.sh" "$src" "$work/native" "$work/foreign" || compared=$?
fi
if [ "$status" -ne 0 ]; then
  line=$(grep '^FAIL: ' "$work/in_root.log" | tail -n 1 || true)
  fail "${line#FAIL: }${line:+; }the whole output is in $work/in_root.log"
fi
case $compared in
  0) ;;
  none) fail "the run in the root kept no foreign runs to compare" ;;
  *) fail "the foreign runs or seeded words differ from this machine's (above)" ;;
esac
