#!/usr/bin/env bash
# What `DESTDIR=D cmake --install BUILD --prefix P` delivers, for a build
# tree already built: every file under D, none at P; the files an install
# holds, and nothing else; pkg-config modules that work from the staged
# tree, each alone, passing no define of another project's; imprex_gen in
# the modules that promise it, and it runs; the modules as the build lists
# them in pkgconfig/modules.txt, pronix requiring all the others. An
# install to /usr names /usr, which pkg-config then leaves out of the
# flags. And an install to a prefix with a blank is refused before
# anything is written. (Programs built with the staged modules are
# pkg_config_test.sh's.)
#
# Usage: staged_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$1
build=$2
work=$(fresh_dir "$3")

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir=$(cache CMAKE_INSTALL_LIBDIR)
config=$(cache CMAKE_BUILD_TYPE)
version=$(<"$build/version")
mapfile -t modules <"$build/pkgconfig/modules.txt"

dest=$work/dest
prefix=$work/prefix
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  fail "install: $(cat "$work/install.log")"
[[ ! -e $prefix ]] || fail "the install wrote to $prefix itself, not under DESTDIR"
stray=$(cd "$dest" && find . ! -type d | sed 's|^\./|/|' | grep -vF "$prefix/" || true)
[[ -z $stray ]] || fail "installed outside DESTDIR$prefix:"$'\n'"$stray"
stage=$dest$prefix
cmake "-DSTAGE=$stage" "-DLIBDIR=$libdir" "-DCONFIG=${config,,}" "-DBUILD=$build" \
  -P "$src/tests/install/check_installed.cmake"

# The modules as a build outside CMake finds them: from the stage, where no
# file names the prefix given at install.
export PKG_CONFIG_PATH=$stage/$libdir/pkgconfig
unset PKG_CONFIG_LIBDIR
for m in "${modules[@]}"; do
  [[ $(pkg-config --modversion "$m") == "${version%%[!0-9.]*}" ]] ||
    fail "$m: version $(pkg-config --modversion "$m")"
  flags=$(pkg-config --cflags --libs "$m")
  [[ ${flags//"$stage"/} != *"$prefix"* ]] || fail "$m names the install prefix: $flags"
done
requires=$(pkg-config --print-requires pronix | sort | paste -sd' ')
[[ $requires == "$(printf '%s\n' "${modules[@]}" | grep -vx pronix | sort | paste -sd' ')" ]] ||
  fail "pronix requires $requires, not every other module of ${modules[*]}"
# A caller gets the include folder and what its link needs: no define.
for m in pronix pronix-pronix; do
  cflags=$(pkg-config --cflags "$m")
  [[ $cflags != *-D* ]] || fail "pkg-config --cflags $m: $cflags"
done

# The program that writes a build unit, where the modules say.
for m in pronix pronix-imprex; do
  gen=$(pkg-config --variable=imprex_gen "$m")
  [[ -x $gen && $(realpath "$gen") == "$(realpath "$stage/libexec/pronix/imprex-gen")" ]] ||
    fail "$m: imprex_gen is \"$gen\""
done
printf '## [4.5.6]\n' >"$work/CHANGELOG.md"
"$gen" --package main --revision 0123abc --changelog "$work/CHANGELOG.md" \
  --output "$work/unit.cpp" || fail "$gen: status $?"
[[ -s $work/unit.cpp ]] || fail "$gen wrote no unit"

# Installed to /usr, the package's prefix, even though the build was
# configured for another: the modules name /usr, so that pkg-config knows
# its own folders and leaves them out (and a system -L does not come before
# a caller's own folder of utf8proc).
usr=$work/usr
DESTDIR=$usr cmake --install "$build" --prefix /usr --component libpronix-dev \
  >"$work/usr.log" || fail "install to /usr: $(cat "$work/usr.log")"
for m in "${modules[@]}"; do
  pc=$usr/usr/$libdir/pkgconfig/$m.pc
  [[ $(head -n 1 "$pc") == prefix=/usr ]] || fail "$pc: $(head -n 1 "$pc")"
  flags=$(PKG_CONFIG_PATH=$usr/usr/$libdir/pkgconfig pkg-config --cflags --libs "$m")
  [[ " $flags" != *" -I"* && " $flags" != *" -L"* ]] ||
    fail "pkg-config --cflags --libs $m from /usr names a folder: $flags"
done

# A prefix with a blank: refused in one line, nothing written.
blank="$work/pre fix"
if cmake --install "$build" --prefix "$blank" >"$work/blank.log" 2>&1; then
  fail "an install to \"$blank\" went ahead"
fi
grep -qF "pronix: the install prefix \"$blank\" holds a blank" "$work/blank.log" ||
  fail "the install to \"$blank\" failed otherwise: $(cat "$work/blank.log")"
[[ ! -e $blank ]] || fail "the refused install wrote $(find "$blank" ! -type d)"
echo "staged install of $build: passed"
