#!/usr/bin/env bash
# Runs the as-installed tests of debian/tests on the built packages with
# Debian's autopkgtest, in a throwaway Debian 12 root: a directory made
# here with mmdebstrap from Debian's mirror, entered with autopkgtest's
# chroot server from inside a mount and PID namespace of its own. Its /proc
# is mounted only in that namespace and its devices are nodes of its own,
# so nothing is mounted, configured or installed on this machine, and the
# root is deleted at the end. The unshare server would need an /etc/subuid
# entry for root and schroot a configuration under /etc: both change the
# machine.
#
# Usage: autopkgtest.sh SOURCE_DIR DEB_DIR WORK_DIR
# DEB_DIR holds pronix_*.deb, libpronix-dev_*.deb, imprex-gen_*.deb and
# python3-pronix_*.deb.
set -euo pipefail
src=$(cd "$1" && pwd)
debs=$(cd "$2" && pwd)
work=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Making the root, its namespace and its mounts takes root, as does
# removing the files it holds, which belong to its own users.
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
"${sudo[@]}" rm -rf --one-file-system "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root
# The mounts live and die with the namespace; --one-file-system still
# keeps the removal from ever following one.
trap '"${sudo[@]}" rm -rf --one-file-system "$root"' EXIT

packages=()
for p in pronix libpronix-dev imprex-gen python3-pronix; do
  deb=$(compgen -G "$debs/${p}_*.deb") || fail "no ${p}_*.deb in $debs"
  packages+=("$deb")
done

# The tests run in a copy of the tracked files, as the source package
# holds them, not in this tree with its builds.
mkdir -p "$work/source"
(cd "$src" && git ls-files -z | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | tar --null -T - -cf -) | tar -C "$work/source" -xf -

start=$SECONDS
# The package lists stay, so that autopkgtest can install the tests'
# dependencies without an update of its own.
if ! "${sudo[@]}" mmdebstrap --mode=root --variant=apt --skip=cleanup/apt/lists bookworm "$root" \
  >"$work/mmdebstrap.log" 2>&1; then
  tail -n 20 "$work/mmdebstrap.log" >&2
  fail "mmdebstrap; its output is in $work/mmdebstrap.log"
fi
echo "autopkgtest: a Debian 12 root in $((SECONDS - start)) s"

start=$SECONDS
status=0
# shellcheck disable=SC2016  # expanded by the inner shell
"${sudo[@]}" unshare --mount --pid --fork --propagation private -- sh -ec '
  mount -t proc proc "$1/proc"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts"
  shift
  exec "$@"
' sh "$root" autopkgtest --output-dir "$work/out" "$work/source/" "${packages[@]}" \
  -- chroot "$root" >"$work/autopkgtest.log" 2>&1 || status=$?
cat "$work/out/summary" 2>/dev/null || true
echo "autopkgtest: status $status in $((SECONDS - start)) s"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/autopkgtest.log" >&2
  fail "autopkgtest; its output is in $work/autopkgtest.log"
fi
