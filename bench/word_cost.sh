#!/usr/bin/env bash
# In-process cost of a default word: pronix::New against its own six draws
# through the locked source, and pronix::Word over a std::mt19937_64
# against its six draws from that engine, interleaved in one run of the
# benchmark binary so that all see the same machine. Then the whole
# benchmark table.
#
# Usage: bench/word_cost.sh [REPETITIONS]   (default 40)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-40}

tools/install-deps bench
cmake --workflow --preset bench >/dev/null
bin=build/bench/bench/pronix_bench
mkdir -p build/bench/out

"$bin" --benchmark_filter='BM_New/p:3/d:2$|DrawsOfDefaultWord|BM_Word$' \
  --benchmark_repetitions="$reps" --benchmark_min_time=0.02 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json \
  >build/bench/out/word_cost.json 2>/dev/null
python3 - build/bench/out/word_cost.json <<'PY'
import json, statistics, sys
times = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        times.setdefault(b["run_name"], []).append(b["cpu_time"])
new = statistics.median(times["BM_New/p:3/d:2"])
draws = statistics.median(times["BM_DrawsOfDefaultWord"])
print(f"New (defaults) {new:.1f} ns per word; its 6 draws {draws:.1f} ns;"
      f" New / draws {new / draws:.2f} (medians of {len(times['BM_New/p:3/d:2'])})")
word = statistics.median(times["BM_Word"])
own = statistics.median(times["BM_EngineDrawsOfDefaultWord"])
print(f"Word (Shape{{}}, mt19937_64) {word:.1f} ns per word; its 6 draws"
      f" {own:.1f} ns; Word / draws {word / own:.2f}")
PY
"$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true 2>/dev/null | grep -E '^-|^Bench|_median'
