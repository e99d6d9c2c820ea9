#!/usr/bin/env bash
# The release build as the release preset makes it, here configured with
# the library folder given absolute: the command linked as the build says
# it chose (static-pie on x86-64 and 64-bit Arm) with full RELRO and BIND_NOW, every unit compiled with the hardening flags the build
# names; `DESTDIR=D cmake --install` puts every file under D, the
# pkg-config files in D's library folder, not the prefix twice over; an
# install to another prefix than the one the pkg-config files name is
# refused before anything is written.
#
# Usage: release_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$1
work=$(fresh_dir "$2")

build=$work/build
prefix=/opt/pronix-test
cmake -S "$src" --preset release -B "$build" "-DCMAKE_INSTALL_PREFIX=$prefix" \
  "-DCMAKE_INSTALL_LIBDIR=$prefix/lib64" >"$work/configure.log" 2>&1 ||
  fail "configure: $(cat "$work/configure.log")"
cmake --build "$build" >"$work/build.log" 2>&1 || fail "build: $(tail -n 40 "$work/build.log")"

# The command as the build says it linked it (hardening.txt): static-pie,
# without the dynamic loader, where the toolchain has it, as on x86-64 and
# 64-bit Arm; a dynamically linked PIE elsewhere. Either way
# position-independent (DYN, the PIE flag), with relocations resolved at
# start and made read-only, and packed relative relocations where the
# build says the linker makes them.
command=$build/cmd/pronix/pronix
header=$(readelf -hW "$command")
programs=$(readelf -lW "$command")
dynamic=$(readelf -dW "$command")
link=$(sed -n 's/^command: //p' "$build/hardening.txt")
relr=$(sed -n 's/^packed-relocations: //p' "$build/hardening.txt")
case $(uname -m) in
  x86_64 | aarch64)
    [[ $link == static-pie && $relr == ON ]] ||
      fail "the build links the command '$link' with packed relocations '$relr' on $(uname -m), not static-pie with them"
    ;;
esac
grep -qE 'Type: +DYN' <<<"$header" || fail "the command is not position-independent: $(grep Type: <<<"$header")"
case $link in
  static-pie) ! grep -q INTERP <<<"$programs" || fail "the command needs the dynamic loader" ;;
  pie) grep -q INTERP <<<"$programs" || fail "the dynamically linked command names no loader" ;;
  *) fail "$build/hardening.txt names the command's link '$link'" ;;
esac
case $relr in
  ON) grep -q '(RELR)' <<<"$dynamic" || fail "the command has no packed relocations: $dynamic" ;;
  OFF) ! grep -q '(RELR)' <<<"$dynamic" || fail "the command has packed relocations the build did not ask for" ;;
  *) fail "$build/hardening.txt names packed relocations '$relr'" ;;
esac
grep -q GNU_RELRO <<<"$programs" || fail "the command has no RELRO"
grep -qE '\(FLAGS_1\) .*\bPIE\b' <<<"$dynamic" || fail "the command is not marked PIE: $dynamic"
grep -qE '\(FLAGS(_1)?\) .*(BIND_NOW|\bNOW\b)' <<<"$dynamic" || fail "the command has no BIND_NOW: $dynamic"
"$command" -v >/dev/null || fail "the release command -v: status $?"

# Every unit compiled with every hardening flag that the build names.
read -r -a flags < <(sed -n 's/^compile: //p' "$build/hardening.txt")
((${#flags[@]} >= 4)) || fail "$build/hardening.txt names too few flags: ${flags[*]}"
for flag in "${flags[@]}"; do
  lacking=$(grep '"command"' "$build/compile_commands.json" | grep -vcF -- " $flag " || true)
  ((lacking == 0)) || fail "$lacking release units compiled without $flag"
done

# DESTDIR with an absolute library folder.
dest=$work/dest
DESTDIR=$dest cmake --install "$build" >"$work/install.log" || fail "install: $(cat "$work/install.log")"
stray=$(cd "$dest" && find . ! -type d | sed 's|^\./|/|' | grep -vF "$prefix/" || true)
[[ -z $stray ]] || fail "installed outside DESTDIR$prefix:"$'\n'"$stray"
cmake "-DSTAGE=$dest$prefix" -DLIBDIR=lib64 -DCONFIG=release "-DBUILD=$build" \
  -P "$src/tests/install/check_installed.cmake"
[[ $(PKG_CONFIG_PATH=$dest$prefix/lib64/pkgconfig pkg-config --variable=includedir pronix) == "$prefix/include" ]] ||
  fail "pronix.pc names the include folder $(PKG_CONFIG_PATH=$dest$prefix/lib64/pkgconfig pkg-config --variable=includedir pronix)"

other=$work/other
if DESTDIR=$work/dest-other cmake --install "$build" --prefix "$other" >"$work/other.log" 2>&1; then
  fail "an install to $other, which the pkg-config files cannot name, went ahead"
fi
grep -qF "pronix: the pkg-config files in the absolute CMAKE_INSTALL_LIBDIR name the prefix $prefix, not $other" "$work/other.log" ||
  fail "the install to $other failed otherwise: $(cat "$work/other.log")"
[[ ! -e $work/dest-other ]] || fail "the refused install wrote $(find "$work/dest-other" ! -type d)"
echo "release build $build: passed"
