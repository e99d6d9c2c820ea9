#!/usr/bin/env bash
# Runs an install-deps script against stand-ins for id, dpkg-query,
# dpkg-checkbuilddeps, sudo and apt-get that record what apt-get is called
# with, as root and through sudo, and checks that every apt-get call runs
# non-interactively, that the script says one line per step and nothing
# more, with apt-get's talk kept in a log that it removes, that a set with
# the Build-Depends has apt-get read them from the tree's debian/control,
# and that a failed apt-get leaves that log and names it.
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
printf '#!/bin/sh\necho "dpkg-checkbuilddeps: error: Unmet build dependencies: all" >&2\nexit 1\n' \
  >"$work/bin/dpkg-checkbuilddeps"
# The sets that hold debian/control's Build-Depends: all but the command's
# and the Python route's.
case "${1:-}" in
  run | python) build_deps=no ;;
  *) build_deps=yes ;;
esac
tree=$(cd "$(dirname "$script")/.." && pwd)
# sudo with its env_reset: the command runs with a clean environment; as
# with the real sudo, VAR=value words before the command set variables.
printf '#!/bin/sh\nexec /usr/bin/env -i PATH="%s" "$@"\n' "$work/bin:$PATH" \
  >"$work/bin/sudo"
# apt-get talks at length on both outputs, as the real one does, and fails
# its install when $work/fail exists.
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND-unset} \$*" >>"$log"
for i in \$(seq 200); do echo "Get:\$i apt talk"; echo "W: more apt talk \$i" >&2; done
case "\$1" in install | build-dep) [ -e "$work/fail" ] ;; *) false ;; esac && { echo "E: Unable to locate package" >&2; exit 100; }
exit 0
EOF
chmod +x "$work/bin"/*
mkdir -p "$work/tmp"

failed=0
for uid in 0 1000; do
  printf '#!/bin/sh\n[ "$1" = -u ] && echo %s || exec /usr/bin/id "$@"\n' \
    "$uid" >"$work/bin/id"
  chmod +x "$work/bin/id"
  : >"$log"
  if ! env -u DEBIAN_FRONTEND PATH="$work/bin:$PATH" TMPDIR="$work/tmp" "$script" "$@" \
    >"$work/out" 2>"$work/err"; then
    echo "$script as uid $uid failed:" >&2
    cat "$work/out" "$work/err" >&2
    failed=1
    continue
  fi
  if [ -s "$work/out" ]; then
    echo "$script as uid $uid wrote to standard output:" >&2
    head -n 5 "$work/out" >&2
    failed=1
  fi
  # One line for the update, one for the Build-Depends of the sets that
  # hold them, and one for the install of the other packages, if any.
  steps=$(grep -c '^install-deps: [a-z]' "$work/err" || true)
  if [ "$steps" -lt 2 ] || [ "$(wc -l <"$work/err")" -ne "$steps" ]; then
    echo "$script as uid $uid: want one line on standard error per step, got:" >&2
    head -n 10 "$work/err" >&2
    failed=1
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    echo "$script as uid $uid left $(ls -A "$work/tmp") in TMPDIR" >&2
    failed=1
  fi
  calls=$(wc -l <"$log")
  if [ "$calls" -ne "$steps" ]; then
    echo "$script as uid $uid: want $steps apt-get calls, one per step, got $calls" >&2
    failed=1
  fi
  if [ "$(head -n 1 "$log")" != "DEBIAN_FRONTEND=noninteractive update -q" ]; then
    echo "$script as uid $uid: the first apt-get call is not the update: $(head -n 1 "$log")" >&2
    failed=1
  fi
  # The Build-Depends are debian/control's, read by apt-get from the tree.
  build_dep=$(grep -c " build-dep .* $tree\$" "$log" || true)
  if [ "$build_dep" -ne "$([ "$build_deps" = yes ] && echo 1 || echo 0)" ]; then
    echo "$script as uid $uid: Build-Depends wanted: $build_deps; apt-get was called:" >&2
    cat "$log" >&2
    failed=1
  fi
  if grep -v '^DEBIAN_FRONTEND=noninteractive ' "$log" >&2; then
    echo "$script as uid $uid: apt-get above ran without DEBIAN_FRONTEND=noninteractive" >&2
    failed=1
  fi
done
# A failed install: the script fails, and names the log that holds all
# that apt-get said.
touch "$work/fail"
if env -u DEBIAN_FRONTEND PATH="$work/bin:$PATH" TMPDIR="$work/tmp" "$script" "$@" \
  >"$work/out" 2>"$work/err"; then
  echo "$script succeeded when apt-get install failed" >&2
  failed=1
fi
kept=$(sed -n 's/.*its output is in \(.*\)$/\1/p' "$work/err")
if [ -z "$kept" ] || [ "$(grep -c 'apt talk' "$kept" 2>/dev/null)" -ne 800 ] ||
  ! grep -q 'E: Unable to locate package' "$kept"; then
  echo "$script: a failed install does not name a log of all apt-get said:" >&2
  cat "$work/err" >&2
  failed=1
fi
exit "$failed"
