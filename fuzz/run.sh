#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time (default 30 s),
# starting from its committed corpus. Fails on any crash, leak, timeout or
# mismatch; the input that caused it is left in build/fuzz/findings/.
# Usage: fuzz/run.sh [seconds per target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true

cmake --workflow --preset fuzz >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

findings=build/fuzz/findings
mkdir -p "$findings"
status=0
for t in "${targets[@]}"; do
  # New inputs go to a scratch folder; the committed seeds stay as they are.
  work="build/fuzz/corpus/$t"
  mkdir -p "$work"
  dict=()
  [ -f "fuzz/${t%_fuzz}.dict" ] && dict=("-dict=fuzz/${t%_fuzz}.dict")
  log="build/fuzz/$t.log"
  if build/fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$t-" "${dict[@]}" \
      "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $t: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "fuzz: $t: FAILED, see $log and $findings/" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
done
exit $status
