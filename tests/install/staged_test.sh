#!/usr/bin/env bash
# What `DESTDIR=D cmake --install BUILD --prefix P` delivers, for a build
# tree already built: every file under D, none at P; the files an install
# holds, and nothing else; pkg-config modules that work from the staged
# tree, each alone, passing no define of another project's; imprex_gen in
# the modules that promise it; the modules as the build lists them in
# pkgconfig/modules.txt, pronix requiring all the others. An install to
# /usr names /usr, which pkg-config then leaves out of the flags. And an
# install to a prefix with a blank is refused before anything is written.
#
# Usage: staged_test.sh SOURCE_DIR BUILD_DIR WORK_DIR CXX
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$1
build=$2
work=$(fresh_dir "$3")
cxx=$4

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

# One program per module, built with that module alone, as a Makefile
# would (its shell reads pkg-config's words).
build_with() {
  local module=$1 name=$2
  shift 2
  eval "\"\$cxx\" -std=c++20 -Wall -Werror -o \"\$work/\$name\" \"\$@\" $(pkg-config --cflags --libs "$module")" \
    >"$work/$name.log" 2>&1 || fail "build with $module: $(cat "$work/$name.log")"
}
cat >"$work/words.cpp" <<'END'
#include <pronix/pronix.hpp>
#include <cstdio>
int main() { std::puts(pronix::New().c_str()); }
END
build_with pronix-pronix words "$work/words.cpp"
"$work/words" | grep -qxEf "$src/testing/default_word.ere" || fail "words wrote $("$work/words")"

cat >"$work/flags.cpp" <<'END'
#include <pronix/flag.hpp>
#include <cstdio>
int main() { std::puts(pronix::flag::CommandLine().Usage().empty() ? "none" : "usage"); }
END
build_with pronix-flag flags "$work/flags.cpp"

cat >"$work/version.cpp" <<'END'
#include <pronix/imprex.hpp>
int main() {
  imprex::InitFlags();
  imprex::PrintDetails();
}
END
build_with pronix-imprex version "$work/version.cpp" "$work/unit.cpp"
[[ $("$work/version") == 4.5.6-0123abc ]] || fail "version wrote $("$work/version")"

cat >"$work/changelog.cpp" <<'END'
#include <pronix/changelog.hpp>
#include <cstdio>
int main(int, char** argv) {
  imprex::Imprex record;
  if (!imprex::ParseChangelog(record, argv[1]).ok()) return 1;
  std::puts(record.ChangelogVersion.c_str());
}
END
build_with pronix-changelog changelog "$work/changelog.cpp"
[[ $("$work/changelog" "$work/CHANGELOG.md") == 4.5.6 ]] || fail "changelog did not read 4.5.6"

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
