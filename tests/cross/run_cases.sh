#!/usr/bin/env bash
# Runs the command for every shape (-p 0..7 with -d 0, 1, 2 and 7) and for
# the errors, keeping each run's arguments, standard output, standard error
# and status in OUT_DIR as N.args, N.out, N.err and N.status; the cross test
# runs it on the build machine's command and on the foreign one and
# compares (compare_cases.sh). The command runs from its folder as
# ./NAME, so that the usage text, which names the program as started, is
# the same for both.
# Usage: run_cases.sh OUT_DIR PROGRAM [EMULATOR]
set -euo pipefail
mkdir -p "$1"
out=$(cd "$1" && pwd)
program=$2
emulator=(${3:+"$3"})
cd "$(dirname "$program")"
cases=()
for p in 0 1 2 3 4 5 6 7; do
  for d in 0 1 2 7; do cases+=("-p $p -d $d"); done
done
# 2^60 digits: more memory than any machine's address space, and 0 where
# a count is cut to 32 bits; 2^32 would be a word of 4 GiB, which a 64-bit
# machine with that much memory makes, and slowly.
cases+=("-p 0x7fffffffffffffff" "-d 9223372036854775807" "-d 1152921504606846976" "-p -1" "-x")
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  read -ra args <<<"$c"
  printf '%s\n' "$c" >"$out/$n.args"
  status=0
  timeout 60 "${emulator[@]}" "./$(basename "$program")" "${args[@]}" </dev/null \
    >"$out/$n.out" 2>"$out/$n.err" || status=$?
  echo "$status" >"$out/$n.status"
done
