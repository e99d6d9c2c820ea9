#!/bin/bash
# Run by arm64_test.sh as root inside its throwaway Debian 12 root, which
# holds the tree in /src and this machine's (amd64) packages of it in
# /debs. Builds and runs pronix for arm64; each step is bounded in time,
# and a failure ends the run with one line "FAIL: ...".
set -euo pipefail
export LC_ALL=C.UTF-8
. /src/testing/script.sh

# step NAME LOG COMMAND...: runs COMMAND with its output into LOG, for
# at most half an hour; on a failure, shows the end of LOG.
step() {
  local name=$1 log=$2 start=$SECONDS status=0
  shift 2
  timeout 1800 "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    fail "$name: status $status; its output is in $log in the root"
  fi
  echo "cross: $name in $((SECONDS - start)) s"
}

# machine FILE: the machine readelf names in FILE's header.
machine() { readelf -hW "$1" | sed -n 's/^ *Machine: *//p'; }

# The build machine's imprex-gen, on PATH for the cross builds.
dpkg -i /debs/imprex-gen_*_amd64.deb >/dev/null || fail "dpkg -i imprex-gen (amd64)"
export PATH=/usr/libexec/pronix:$PATH
# pkg-config finds only arm64 modules.
arm64_pc=/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig
toolchain=/src/cmake/aarch64-linux-gnu.cmake
version=$(cmake -DCHANGELOG=/src/CHANGELOG.md -P /src/cmake/ChangelogVersion.cmake) ||
  fail "no version in /src/CHANGELOG.md"

# The tree with its tests, configured and built for arm64: optimised, as
# qemu runs the tests' millions of draws many times slower than the
# machine would, and with the static command of a release build.
build=/build/arm64
mkdir -p /build
step "configure for arm64" /build/configure.log env PKG_CONFIG_LIBDIR=$arm64_pc \
  cmake -S /src -B $build -G Ninja --toolchain $toolchain \
  -DCMAKE_BUILD_TYPE=Release -DPRONIX_TESTS=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64
step "build for arm64" /build/build.log cmake --build $build
command=$build/cmd/pronix/pronix
[ "$(machine "$command")" = AArch64 ] || fail "$command is for $(machine "$command")"
# Run without the package: its version is the tree's.
step "the arm64 command under qemu" /build/command.log \
  env PRONIX="qemu-aarch64 $command" PRONIX_VERSION="$version" sh /src/debian/tests/command
sed 's/^/  /' /build/command.log

# The libraries' tests under qemu, through CMAKE_CROSSCOMPILING_EMULATOR:
# those that the quick suite runs, but for three that qemu-user cannot
# host (the two that wait for the write a signal interrupts to show in
# /proc/self/task/*/syscall, where the kernel names the host's system
# call, not arm64's; a death test whose message gets qemu's own report of
# the abort) and the revision script's, which runs no arm64 program.
left_out='^(WriteAll\.RetriesAWriteThatASignalInterrupted|WriteAll\.FinishesAWriteThatASignalCutShort|RegistrationDeathTest\.AbortsOnADuplicateOrImpossibleName|imprex\.revision)$'
for dir in base flag pronix imprex changelog; do
  step "the $dir tests under qemu" /build/test-$dir.log \
    ctest --test-dir $build/$dir -LE 'slow|valgrind|package' -E "$left_out" \
    --timeout 300 -j 2 --output-on-failure
  tail -n 1 /build/test-$dir.log | sed 's/^/  /'
done

# The Debian packages for arm64, from a clone of the tree.
pkg=/pkg/pronix
/src/testing/copy_tree.sh --clone /src $pkg
step "dpkg-buildpackage -a arm64" /pkg/build.log \
  sh -c "cd $pkg && dpkg-buildpackage -a arm64 -Pcross,nocheck,nopython -b -us -uc"
# dpkg-gencontrol and dpkg-shlibdeps warn of a dependency they could not
# work out.
if grep -E '^dpkg-(gencontrol|shlibdeps): warning:' /pkg/build.log >&2; then
  fail "the arm64 package build warns as above"
fi
for p in pronix libpronix-dev imprex-gen pronix-dbgsym imprex-gen-dbgsym; do
  deb=/pkg/${p}_${version}_arm64.deb
  [ -f "$deb" ] || fail "no $deb: $(ls /pkg)"
done
for p in pronix libpronix-dev imprex-gen; do
  echo "dpkg -c ${p}_${version}_arm64.deb:"
  dpkg-deb -c "/pkg/${p}_${version}_arm64.deb" | awk '{ print "  " $6 ($7 ? " " $7 " " $8 : "") }'
done
mkdir -p /pkg/root
for p in pronix imprex-gen; do dpkg-deb --extract "/pkg/${p}_${version}_arm64.deb" /pkg/root; done
for f in usr/bin/pronix usr/libexec/pronix/imprex-gen; do
  [ "$(machine "/pkg/root/$f")" = AArch64 ] || fail "the package's $f is for $(machine "/pkg/root/$f")"
done
programs=$(readelf -lW /pkg/root/usr/bin/pronix)
[[ $programs != *INTERP* ]] || fail "the arm64 package's pronix needs the dynamic loader"
# The same program as the one tested above, built as the package builds it:
# its version and a word of the default shape.
printed=$(timeout 60 qemu-aarch64 /pkg/root/usr/bin/pronix -v) || fail "the packaged arm64 pronix -v: status $?"
[ "$printed" = "$version" ] || fail "the packaged arm64 pronix -v printed \"$printed\", not $version"
word=$(timeout 60 qemu-aarch64 /pkg/root/usr/bin/pronix 2>&1 >/dev/null) || fail "the packaged arm64 pronix: status $?"
grep -qxEf /src/testing/default_word.ere <<<"$word" || fail "the packaged arm64 pronix wrote \"$word\""
echo "cross: the packaged arm64 pronix under qemu: $word, -v $printed"

# Multi-Arch: same: this machine's libpronix-dev and the arm64 one install
# side by side, which dpkg allows only when the files they share are the
# same; both take the one imprex-gen.
step "libpronix-dev for amd64 and arm64 side by side" /pkg/install.log \
  dpkg -i /debs/libpronix-dev_"${version}"_amd64.deb /pkg/libpronix-dev_"${version}"_arm64.deb
# A program of its own cross-built against the installed arm64 package:
# find_package finds the arm64 CMake package, whose build unit the build
# machine's imprex-gen on PATH writes.
step "configure examples/hello for arm64" /build/hello-configure.log env PKG_CONFIG_LIBDIR=$arm64_pc \
  cmake -S /src/examples/hello -B /build/hello -G Ninja --toolchain $toolchain \
  -DHELLO_PRONIX=package -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
found=$(sed -n 's/^pronix_DIR:PATH=//p' /build/hello/CMakeCache.txt)
[ "$found" = /usr/lib/aarch64-linux-gnu/cmake/pronix ] || fail "hello found pronix in $found"
gen=$(sed -n 's/^IMPREX_GEN_EXECUTABLE:FILEPATH=//p' /build/hello/CMakeCache.txt)
[ "$gen" = /usr/libexec/pronix/imprex-gen ] || fail "hello's build runs imprex-gen \"$gen\""
step "build examples/hello for arm64" /build/hello-build.log cmake --build /build/hello
hello_version=$(cmake -DCHANGELOG=/src/examples/hello/CHANGELOG.md -P /src/cmake/ChangelogVersion.cmake)
printed=$(timeout 60 qemu-aarch64 /build/hello/hello -v) || fail "hello -v under qemu: status $?"
[ "$printed" = "$hello_version" ] || fail "hello -v under qemu printed \"$printed\", not $hello_version"
echo "cross: hello for arm64 under qemu: $(timeout 60 qemu-aarch64 /build/hello/hello | head -n 1), -v $printed"
