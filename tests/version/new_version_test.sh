#!/usr/bin/env bash
# A new version in CHANGELOG.md re-runs the configure at the next build:
# the project's version, the libraries' soname, the CMake package's version
# file and the version file the scripts read all follow it. Works on a
# copy of the working tree, configured with shared libraries.
#
# Usage: new_version_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$1
work=$(fresh_dir "$2")

"$src/testing/copy_tree.sh" "$src" "$work/src"
build=$work/build
cmake -S "$work/src" -B "$build" -G Ninja -DPRONIX_TESTS=OFF -DPRONIX_SHARED_LIBS=ON \
  >"$work/configure.log" 2>&1 || fail "configure: $(cat "$work/configure.log")"

# What the build holds for a version.
check() {
  local version=$1 soversion=$2
  [[ $(<"$build/version") == "$version" ]] || fail "version file: $(<"$build/version"), wanted $version"
  grep -qx "CMAKE_PROJECT_VERSION:STATIC=$version" "$build/CMakeCache.txt" ||
    fail "project version: $(grep CMAKE_PROJECT_VERSION: "$build/CMakeCache.txt")"
  grep -qF "set(PACKAGE_VERSION \"$version\")" "$build/pronixConfigVersion.cmake" ||
    fail "package version file: $(grep 'set(PACKAGE_VERSION ' "$build/pronixConfigVersion.cmake")"
  grep -qx "  SONAME = libpronix.so.$soversion" "$build/build.ninja" ||
    fail "libpronix's soname is not libpronix.so.$soversion: $(grep 'SONAME = libpronix\.so' "$build/build.ninja")"
}
old=$(<"$build/version")
[[ $old =~ ^0\.([0-9]+)\. ]] || fail "a version before 1.0 expected, not $old"
check "$old" "0.${BASH_REMATCH[1]}"

# A release: a new section above the others.
{
  printf '# Changelog\n\n## [7.8.9]\n\n- A release.\n\n'
  sed '1{/^# Changelog$/d}' "$work/src/CHANGELOG.md"
} >"$work/CHANGELOG.md"
mv "$work/CHANGELOG.md" "$work/src/CHANGELOG.md"
ninja -C "$build" build.ninja >"$work/reconfigure.log" 2>&1 ||
  fail "the build after the new version: $(cat "$work/reconfigure.log")"
grep -q 'Re-running CMake' "$work/reconfigure.log" ||
  fail "the new version did not re-run the configure: $(cat "$work/reconfigure.log")"
check 7.8.9 7
echo "a new version re-ran the configure: $old, then 7.8.9"
