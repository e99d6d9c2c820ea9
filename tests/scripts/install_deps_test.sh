#!/usr/bin/env bash
# Runs an install-deps script against stand-ins for id, dpkg-query, sudo and
# apt-get that record what apt-get is called with, as root and through
# sudo, and checks that every apt-get call runs non-interactively.
# Usage: install_deps_test.sh SCRIPT WORK_DIR [ARGUMENT...]
# The arguments are passed to the script.
set -euo pipefail
script=$1
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work/bin"
log="$work/apt-get.log"

# Nothing is installed, so the script installs everything.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# sudo with its env_reset: the command runs with a clean environment; as
# with the real sudo, VAR=value words before the command set variables.
printf '#!/bin/sh\nexec /usr/bin/env -i PATH="%s" "$@"\n' "$work/bin:$PATH" \
  >"$work/bin/sudo"
printf '#!/bin/sh\necho "DEBIAN_FRONTEND=${DEBIAN_FRONTEND-unset} $*" >>"%s"\n' \
  "$log" >"$work/bin/apt-get"
chmod +x "$work/bin"/*

failed=0
for uid in 0 1000; do
  printf '#!/bin/sh\n[ "$1" = -u ] && echo %s || exec /usr/bin/id "$@"\n' \
    "$uid" >"$work/bin/id"
  chmod +x "$work/bin/id"
  : >"$log"
  if ! env -u DEBIAN_FRONTEND PATH="$work/bin:$PATH" "$script" "$@" >"$work/out" 2>&1; then
    echo "$script as uid $uid failed:" >&2
    cat "$work/out" >&2
    failed=1
    continue
  fi
  calls=$(wc -l <"$log")
  if [ "$calls" -ne 2 ]; then
    echo "$script as uid $uid: want 2 apt-get calls, got $calls" >&2
    failed=1
  fi
  if grep -v '^DEBIAN_FRONTEND=noninteractive ' "$log" >&2; then
    echo "$script as uid $uid: apt-get above ran without DEBIAN_FRONTEND=noninteractive" >&2
    failed=1
  fi
done
exit "$failed"
