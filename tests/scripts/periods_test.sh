#!/usr/bin/env bash
# Runs bench/periods.py the way a script runs a background job: with
# SIGINT ignored, which pronix -r inherits and keeps. periods.py must still
# stop pronix and report. Usage: periods_test.sh PERIODS_PY PRONIX
set -euo pipefail
periods=$1
pronix=$2

# Its own process group, so that a run that hangs is ended whole, pronix
# with it.
set -m
(trap '' INT; exec "$periods" "$pronix" 3) >"${TMPDIR:-/tmp}/periods_test.$$" 2>&1 &
job=$!
set +m
for _ in $(seq 600); do
  kill -0 "$job" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$job" 2>/dev/null; then
  kill -KILL -- "-$job"
  wait "$job" || true
  echo "periods.py has not stopped pronix -r within 60 s" >&2
  rm -f "${TMPDIR:-/tmp}/periods_test.$$"
  exit 1
fi
status=0
wait "$job" || status=$?
out=$(cat "${TMPDIR:-/tmp}/periods_test.$$")
rm -f "${TMPDIR:-/tmp}/periods_test.$$"
echo "$out"
if [ "$status" -ne 0 ] || [[ "$out" != "-r: 3 periods, median "* ]]; then
  echo "periods.py ended with status $status" >&2
  exit 1
fi
