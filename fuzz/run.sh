#!/usr/bin/env bash
# Runs one fuzz target for a bounded time, starting from its committed
# corpus: the test fuzz.TARGET of the fuzz preset's build. Fails on any
# crash, leak, timeout or mismatch; the input that caused it is left in
# WORK_DIR/findings/.
# Usage: fuzz/run.sh FUZZER SECONDS WORK_DIR
# FUZZER: the built target, whose name (TARGET) names its corpus
# fuzz/corpus/TARGET and its dictionary fuzz/TARGET minus _fuzz.dict.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/testing/script.sh"
fuzzer=$1 seconds=$2
t=$(basename "$fuzzer")
work=$(fresh_dir "$3")
[ -d "$src/fuzz/corpus/$t" ] || fail "no corpus fuzz/corpus/$t"

# New inputs go to a scratch folder; the committed seeds stay as they are.
mkdir -p "$work/corpus" "$work/findings"
dict=()
[ -f "$src/fuzz/${t%_fuzz}.dict" ] && dict=("-dict=$src/fuzz/${t%_fuzz}.dict")
log="$work/$t.log"
if "$fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$t-" "${dict[@]}" \
    "$work/corpus" "$src/fuzz/corpus/$t" >"$log" 2>&1; then
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $t: ${runs:-?} executions in ${seconds} s, no finding"
else
  tail -n 30 "$log" >&2
  fail "$t: see $log and $work/findings/"
fi
