# shellcheck shell=bash
# Sourced by the scripts that work in a throwaway Debian 12 root: a
# directory made with mmdebstrap from Debian's mirror and entered from
# inside a mount and PID namespace of its own. Its /proc and /dev/pts are
# mounted only in that namespace and its devices are nodes of its own, so
# nothing is mounted, configured or installed on this machine, and the root
# is deleted when the script ends. The unshare mode of mmdebstrap and
# autopkgtest would need an /etc/subuid entry for root and schroot a
# configuration under /etc: both change the machine.
#
# The script sources testing/script.sh, whose fail this uses, first.

# throwaway_root WORK: empties the folder WORK for the script's files and
# sets work to it, absolute, root to WORK/root, which is removed at exit,
# and sudo to what runs a command as root.
throwaway_root() {
  # Making the root, its namespace and its mounts takes root, as does
  # removing the files it holds, which belong to its own users.
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  else
    sudo=(sudo)
  fi
  "${sudo[@]}" rm -rf --one-file-system "$1"
  mkdir -p "$1"
  work=$(cd "$1" && pwd)
  root=$work/root
  # The mounts live and die with the namespace; --one-file-system still
  # keeps the removal from ever following one.
  trap '"${sudo[@]}" rm -rf --one-file-system "$root"' EXIT
}

# make_root LABEL OPTION... [-- SOURCE...]: makes the root with mmdebstrap
# and the options given, in 20 minutes at most, from the apt sources given
# (lines of sources.list; mmdebstrap's own, bookworm with its updates and
# security suites, without them); its output goes to WORK/mmdebstrap.log.
make_root() {
  local label=$1 start=$SECONDS options=() sources=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  [ $# -eq 0 ] || { shift; sources=("$@"); }
  if ! timeout 1200 "${sudo[@]}" mmdebstrap --mode=root --variant=apt "${options[@]}" \
    bookworm "$root" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1; then
    tail -n 20 "$work/mmdebstrap.log" >&2
    fail "mmdebstrap (failed or timed out); its output is in $work/mmdebstrap.log"
  fi
  echo "$label: a Debian 12 root in $((SECONDS - start)) s"
}

# in_namespace SECONDS COMMAND...: runs COMMAND, for SECONDS at most, in a
# mount and PID namespace of its own, in which the root's /proc and
# /dev/pts are mounted; COMMAND enters the root itself (chroot, or
# autopkgtest's chroot server). Its end, or the time's, ends every process
# in the namespace.
in_namespace() {
  local seconds=$1
  shift
  # shellcheck disable=SC2016  # expanded by the inner shell
  timeout "$seconds" "${sudo[@]}" unshare --mount --pid --fork --kill-child --propagation private -- sh -ec '
    mount -t proc proc "$1/proc"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts"
    shift
    exec "$@"
  ' sh "$root" "$@"
}
