#!/bin/bash
# Run by cross_test.sh as root inside its throwaway Debian 12 root, which
# holds the tree in /src and this machine's (amd64) packages of it in
# /debs. Builds and runs pronix for ARCH, keeping the runs of its command
# and its seeded words in /build/cases; each step is bounded in time, and a
# failure ends the run with one line "FAIL: ...".
# Usage: in_root.sh ARCH
set -euo pipefail
export LC_ALL=C.UTF-8
arch=$1
. /src/testing/script.sh
. /src/tests/cross/architectures.sh
architecture "$arch"
# dpkg-architecture warns that the C compiler, the build machine's, is not
# ARCH's, which is true and no fault.
gnu_type=$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_TYPE 2>/dev/null) ||
  fail "dpkg-architecture knows no $arch"
multiarch=$(dpkg-architecture -a "$arch" -q DEB_HOST_MULTIARCH 2>/dev/null)
# The build profiles of the package build: no tests (they need a debug
# build), no Python module (no Python of ARCH in the root).
profiles=cross,nocheck,nopython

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

# An amd64 kernel runs i386's programs itself where it has their ABI: a
# program built for ARCH tells whether this one does, and where it does,
# they run without the emulator.
if [ "${own_abi-}" = yes ]; then
  mkdir -p /build
  printf 'int main(void) { return 0; }\n' >/build/own_abi.c
  "$gnu_type-gcc" /build/own_abi.c -o /build/own_abi || fail "$gnu_type-gcc cannot build a program"
  if /build/own_abi 2>/dev/null; then
    qemu=''
  fi
  echo "cross: this kernel runs $arch's programs ${qemu:+only under }${qemu:-itself}"
fi

# machine FILE: the machine readelf names in FILE's header.
machine() { readelf -hW "$1" | sed -n 's/^ *Machine: *//p'; }
# notes FILE: the properties that readelf -n shows in FILE's notes, none
# for a file that has none (grep's status 1 is no failure here).
notes() {
  { readelf -n "$1" | grep -E '(feature|ISA needed|ISA used):' || true; } |
    sed 's/^[[:space:]]*\(Properties:\)\{0,1\}[[:space:]]*//' | paste -sd ';' | sed 's/;/; /g'
}
# protected WHAT DIR FILE: every object that the build in DIR compiled
# carries the control-flow protection of ARCH (properties) in its notes,
# where the architecture has one to hold. FILE, the program linked from
# them, carries it only where the C library's start files and archive do
# as well (the linker keeps a property that every object has), which
# Debian 12's do not: what readelf -n shows of FILE goes to the log.
protected() {
  local object lacking=0 count=0
  if [ -n "$properties" ]; then
    while IFS= read -r -d '' object; do
      count=$((count + 1))
      if ! grep -qF "$properties" <<<"$(notes "$object")"; then
        lacking=$((lacking + 1))
        echo "  $object: $(notes "$object")" >&2
      fi
    done < <(find "$2" -path '*/CMakeFiles/*.dir/*' -name '*.o' ! -path '*/CMakeScratch/*' ! -path '*/CMakeTmp/*' -print0)
    ((count > 0)) || fail "$1: no objects in $2"
    ((lacking == 0)) || fail "$1: $lacking of $count objects lack \"$properties\" in their notes (readelf -n), as above"
    echo "cross: $1: $count objects with \"$properties\""
  fi
  local shown
  shown=$(notes "$3")
  echo "cross: $1: the command's notes: ${shown:-none}"
}

# The build machine's imprex-gen, on PATH for the cross builds.
dpkg -i /debs/imprex-gen_*_amd64.deb >/dev/null || fail "dpkg -i imprex-gen (amd64)"
export PATH=/usr/libexec/pronix:$PATH
# pkg-config finds only ARCH's modules.
arch_pc=/usr/lib/$multiarch/pkgconfig:/usr/share/pkgconfig
toolchain=(--toolchain /src/cmake/debian-cross.cmake "-DPRONIX_CROSS_GNU_TYPE=$gnu_type")
emulator=()
[ -z "$qemu" ] || emulator=("-DCMAKE_CROSSCOMPILING_EMULATOR=$qemu")
version=$(cmake -DCHANGELOG=/src/CHANGELOG.md -P /src/cmake/ChangelogVersion.cmake) ||
  fail "no version in /src/CHANGELOG.md"

# The tree with its tests, configured and built for ARCH: optimised, as
# qemu runs the tests' millions of draws many times slower than the
# machine would, and with the command of a release build; under the
# warnings a strict parent project adds, as errors, which ARCH's types
# (a 32-bit size_t, an unsigned char) give cause for where amd64's do not.
# The root holds what the libraries' tests need, not every tool of the
# other tests, which are left out here.
build=/build/$arch
mkdir -p /build
step "configure for $arch" /build/configure.log env PKG_CONFIG_LIBDIR="$arch_pc" \
  cmake -S /src -B "$build" -G Ninja "${toolchain[@]}" "${emulator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DPRONIX_TESTS=ON -DPRONIX_REQUIRE_TOOLS=OFF \
  "-DCMAKE_CXX_FLAGS=-Wconversion -Wsign-conversion -Wshadow -Werror"
step "build for $arch" /build/build.log cmake --build "$build"
command=$build/cmd/pronix/pronix
[ "$(machine "$command")" = "$elf_machine" ] || fail "$command is for $(machine "$command")"
protected "the $arch build" "$build" "$command"
# Run without the package: its version is the tree's.
step "the $arch command${qemu:+ under $qemu}" /build/command.log \
  env PRONIX="$qemu $command" PRONIX_VERSION="$version" sh /src/debian/tests/command
sed 's/^/  /' /build/command.log
# Every shape and every error, and the seeded words, into /build/cases,
# which cross_test.sh compares with the build machine's once this script
# has ended: those never enter the root.
/src/tests/cross/run_cases.sh /build/cases "$command" "$qemu"
seeded=$build/tests/libcxx/pronix_seeded_words
# shellcheck disable=SC2086
timeout 600 $qemu "$seeded" >/build/cases/seeded_words.txt || fail "$seeded: status $?"

# The libraries' tests, through CMAKE_CROSSCOMPILING_EMULATOR: those that
# the quick suite runs, but for those labelled native_only (what qemu-user
# cannot host), as the test preset cross-libraries chooses them.
for dir in base flag pronix imprex changelog; do
  step "the $dir tests${qemu:+ under $qemu}" /build/test-$dir.log \
    env -C /src PRONIX_BUILD_DIR="$build/$dir" ctest --preset cross-libraries
  # More than none, whatever the preset comes to leave out.
  ran=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9][0-9]*\)$/\1/p' /build/test-$dir.log)
  [ "${ran:-0}" -gt 0 ] || fail "the $dir tests: none ran ($(tail -n 1 /build/test-$dir.log))"
  echo "  $ran tests passed in $dir"
done

# The Debian packages for ARCH, from a clone of the tree.
pkg=/pkg/pronix
/src/testing/copy_tree.sh --clone /src $pkg
step "dpkg-buildpackage -a $arch" /pkg/build.log \
  sh -c "cd $pkg && dpkg-buildpackage -a $arch -P$profiles -b -us -uc"
# dpkg-gencontrol and dpkg-shlibdeps warn of a dependency they could not
# work out.
if grep -E '^dpkg-(gencontrol|shlibdeps): warning:' /pkg/build.log >&2; then
  fail "the $arch package build warns as above"
fi
# The packages debian/control names for ARCH and these profiles; the
# programs' debug symbols in one each. Their version is debian/changelog's:
# the tree's, then the Debian revision.
deb_version=$(dpkg-parsechangelog -l $pkg/debian/changelog -S Version) ||
  fail "no version in $pkg/debian/changelog"
mapfile -t packages < <(cd $pkg && DEB_BUILD_PROFILES=${profiles//,/ } \
  dpkg-architecture -a "$arch" -c dh_listpackages 2>/dev/null)
[ ${#packages[@]} -gt 0 ] || fail "dh_listpackages names no package"
for p in "${packages[@]}" pronix-dbgsym imprex-gen-dbgsym; do
  deb=/pkg/${p}_${deb_version}_$arch.deb
  [ -f "$deb" ] || fail "no $deb: $(ls /pkg)"
done
for p in "${packages[@]}"; do
  echo "dpkg -c ${p}_${deb_version}_$arch.deb:"
  dpkg-deb -c "/pkg/${p}_${deb_version}_$arch.deb" | awk '{ print "  " $6 ($7 ? " " $7 " " $8 : "") }'
done
mkdir -p /pkg/root
for p in pronix imprex-gen; do dpkg-deb --extract "/pkg/${p}_${deb_version}_$arch.deb" /pkg/root; done
for f in usr/bin/pronix usr/libexec/pronix/imprex-gen; do
  [ "$(machine "/pkg/root/$f")" = "$elf_machine" ] || fail "the package's $f is for $(machine "/pkg/root/$f")"
done
protected "the $arch package build" "$pkg/build" /pkg/root/usr/bin/pronix
# The link the package build chose for the command, as the build says it
# chose it (hardening.txt): static-pie, without the dynamic loader, where
# the toolchain has it, else a dynamically linked PIE; position-independent
# either way, and with packed relative relocations just where the build
# says the linker makes them.
choice=$pkg/build/deb/hardening.txt
[ -f "$choice" ] || fail "the package build wrote no $choice"
link=$(sed -n 's/^command: //p' "$choice")
relr=$(sed -n 's/^packed-relocations: //p' "$choice")
echo "cross: the $arch command's link as the package build chose it: $link, packed relocations $relr"
header=$(readelf -hW /pkg/root/usr/bin/pronix)
programs=$(readelf -lW /pkg/root/usr/bin/pronix)
dynamic=$(readelf -dW /pkg/root/usr/bin/pronix)
grep -qE 'Type: +DYN' <<<"$header" ||
  fail "the $arch package's pronix is not position-independent: $(grep Type: <<<"$header")"
case $link in
  static-pie) [[ $programs != *INTERP* ]] || fail "the $arch package's pronix, linked static-pie, needs the dynamic loader" ;;
  pie)
    [[ $programs == *INTERP* ]] || fail "the $arch package's pronix, linked dynamically, has no INTERP"
    # and its package depends on the C library it loads.
    depends=$(dpkg-deb -f "/pkg/pronix_${deb_version}_$arch.deb" Depends)
    [[ $depends =~ (^|, )libc6 ]] || fail "the $arch package pronix, linked dynamically, depends on \"$depends\""
    ;;
  *) fail "$choice names the command's link \"$link\"" ;;
esac
case $relr in
  ON) [[ $dynamic == *'(RELR)'* ]] || fail "the $arch package's pronix has no packed relocations" ;;
  OFF) [[ $dynamic != *'(RELR)'* ]] || fail "the $arch package's pronix has packed relocations the build did not ask for" ;;
  *) fail "$choice names packed relocations \"$relr\"" ;;
esac
# The same program as the one tested above, built as the package builds it:
# its version and a word of the default shape.
# shellcheck disable=SC2086
printed=$(timeout 60 $qemu /pkg/root/usr/bin/pronix -v) || fail "the packaged $arch pronix -v: status $?"
[ "$printed" = "$version" ] || fail "the packaged $arch pronix -v printed \"$printed\", not $version"
# shellcheck disable=SC2086
word=$(timeout 60 $qemu /pkg/root/usr/bin/pronix 2>&1 >/dev/null) || fail "the packaged $arch pronix: status $?"
grep -qxEf /src/testing/default_word.ere <<<"$word" || fail "the packaged $arch pronix wrote \"$word\""
echo "cross: the packaged $arch pronix${qemu:+ under $qemu}: $word, -v $printed"

# Multi-Arch: same: this machine's libpronix-dev and ARCH's install
# side by side, which dpkg allows only when the files they share are the
# same; both take the one imprex-gen.
step "libpronix-dev for amd64 and $arch side by side" /pkg/install.log \
  dpkg -i /debs/libpronix-dev_"${deb_version}"_amd64.deb /pkg/libpronix-dev_"${deb_version}_$arch".deb
# A program of its own cross-built against the installed package of ARCH:
# find_package finds ARCH's CMake package, whose build unit the build
# machine's imprex-gen on PATH writes.
step "configure examples/hello for $arch" /build/hello-configure.log env PKG_CONFIG_LIBDIR="$arch_pc" \
  cmake -S /src/examples/hello -B /build/hello -G Ninja "${toolchain[@]}" \
  -DHELLO_PRONIX=package -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
found=$(sed -n 's/^pronix_DIR:PATH=//p' /build/hello/CMakeCache.txt)
[ "$found" = "/usr/lib/$multiarch/cmake/pronix" ] || fail "hello found pronix in $found"
gen=$(sed -n 's/^IMPREX_GEN_EXECUTABLE:FILEPATH=//p' /build/hello/CMakeCache.txt)
[ "$gen" = /usr/libexec/pronix/imprex-gen ] || fail "hello's build runs imprex-gen \"$gen\""
step "build examples/hello for $arch" /build/hello-build.log cmake --build /build/hello
hello_version=$(cmake -DCHANGELOG=/src/examples/hello/CHANGELOG.md -P /src/cmake/ChangelogVersion.cmake)
# shellcheck disable=SC2086
printed=$(timeout 60 $qemu /build/hello/hello -v) || fail "hello -v for $arch: status $?"
[ "$printed" = "$hello_version" ] || fail "hello -v for $arch printed \"$printed\", not $hello_version"
# shellcheck disable=SC2086
echo "cross: hello for $arch: $(timeout 60 $qemu /build/hello/hello | head -n 1), -v $printed"
