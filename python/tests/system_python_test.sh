#!/usr/bin/env bash
# Configures the tree with the module and its tests while a python3, a
# python and a python3.11 that record each run come first on PATH, as
# pyenv's shims do, and checks that nothing ran them: the build is for
# /usr/bin/python3, and every test of the module runs under it.
# Usage: system_python_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$1
work=$(fresh_dir "$2")
mkdir "$work/bin"

for name in python3 python python3.11; do
  # shellcheck disable=SC2016  # expanded when the stand-in runs
  printf '#!/bin/sh\necho "$0 $*" >>"%s/ran"\nexit 1\n' "$work" >"$work/bin/$name"
  chmod +x "$work/bin/$name"
done
PATH="$work/bin:$PATH" python3 -c pass 2>/dev/null && fail "the stand-in python3 is not the one on PATH"
rm -f "$work/ran"

if ! PATH="$work/bin:$PATH" cmake -S "$src" -B "$work/build" -G Ninja \
  -DPRONIX_PYTHON=ON -DPRONIX_TESTS=ON >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  fail "configure"
fi
[ ! -e "$work/ran" ] || fail "configuring ran the python on PATH:"$'\n'"$(cat "$work/ran")"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$work/build/CMakeCache.txt"; }
[ "$(cache Python3_EXECUTABLE)" = /usr/bin/python3 ] ||
  fail "the module is built for $(cache Python3_EXECUTABLE)"
version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
grep -q "Python3_INCLUDE_DIR:[A-Z]*=/usr/include/python$version\$" "$work/build/CMakeCache.txt" ||
  fail "the module is built with the headers $(cache Python3_INCLUDE_DIR)"
tests=$(grep '^add_test.* "pytest" ' "$work/build/python/tests/CTestTestfile.cmake" || true)
[ -n "$tests" ] || fail "no test of the module is registered"
other=$(grep -v '^add_test([^ ]* "/usr/bin/python3" ' <<<"$tests" || true)
[ -z "$other" ] || fail "tests that run another python:"$'\n'"$other"
echo "configured for $(cache Python3_EXECUTABLE), $(wc -l <<<"$tests") tests of the module under it"
