#!/usr/bin/env bash
# Runs the as-installed tests of debian/tests on the built packages with
# Debian's autopkgtest, in a throwaway Debian 12 root (testing/
# throwaway_root.sh), entered with autopkgtest's chroot server from inside
# the root's own mount and PID namespace.
#
# Usage: autopkgtest.sh SOURCE_DIR DEB_DIR WORK_DIR
# DEB_DIR holds the .deb of each package that debian/control names.
set -euo pipefail
src=$(cd "$1" && pwd)
debs=$(cd "$2" && pwd)
. "$src/testing/script.sh"
# shellcheck source=testing/throwaway_root.sh
. "$src/testing/throwaway_root.sh"
throwaway_root "$3"

packages=()
for p in $(cd "$src" && dh_listpackages); do
  deb=$(compgen -G "$debs/${p}_*.deb") || fail "no ${p}_*.deb in $debs"
  packages+=("$deb")
done

# The tests run in a copy of the tree's files, as the source package holds
# them, not in this tree with its builds.
"$src/testing/copy_tree.sh" "$src" "$work/source"

# The package lists stay, so that autopkgtest can install the tests'
# dependencies without an update of its own.
make_root autopkgtest --skip=cleanup/apt/lists

start=$SECONDS
status=0
in_namespace 1800 autopkgtest --output-dir "$work/out" "$work/source/" "${packages[@]}" \
  -- chroot "$root" >"$work/autopkgtest.log" 2>&1 || status=$?
cat "$work/out/summary" 2>/dev/null || true
echo "autopkgtest: status $status in $((SECONDS - start)) s"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/autopkgtest.log" >&2
  fail "autopkgtest; its output is in $work/autopkgtest.log"
fi
