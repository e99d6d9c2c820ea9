#!/usr/bin/env bash
# What the cross test's verdict rests on, tested on this machine alone:
# run_cases.sh keeps each run's status as the command ended (0 for a word,
# the usage error's 2 for -x), and compare_cases.sh, given this machine's
# runs as both sides, passes them only while nothing differs; each fault
# below, planted in a copy of the foreign side, must fail it with its own
# message, and so must a folder compared with itself.
# Usage: compare_test.sh SOURCE_DIR WORK_DIR PRONIX
set -euo pipefail
src=$1 pronix=$3
. "$src/testing/script.sh"
work=$(fresh_dir "$2")
compare=$src/tests/cross/compare_cases.sh

"$src/tests/cross/run_cases.sh" "$work/all" "$pronix"
# status_of ARGS: the status kept for the run with the arguments ARGS.
status_of() {
  local f
  f=$(grep -lxF -- "$1" "$work"/all/*.args) || fail "run_cases.sh ran no \"pronix $1\""
  cat "${f%.args}.status"
}
for run in "-p 6 -d 7:0" "-p 0 -d 0:0" "-x:2" "-d 1152921504606846976:1"; do
  [ "$(status_of "${run%:*}")" = "${run##*:}" ] ||
    fail "run_cases.sh kept status $(status_of "${run%:*}") for pronix ${run%:*}, not ${run##*:}"
done

# A few runs are enough for compare_cases.sh: a word of each default
# shape, one of six letters, and the usage error.
native=$work/native
mkdir -p "$native"
for args in "-p 3 -d 2" "-p 6 -d 7" "-x"; do
  f=$(grep -lxF -- "$args" "$work"/all/*.args)
  n=$(basename "$f" .args)
  cp "$work/all/$n".* "$native/"
done
printf '%s\n' 'Word(Shape{6, 4}, std::mt19937_64(42)) x 2: eriloh0611 ozoter2077' \
  'PhraseWords(0x1.9p+5, Shape{3, 2}) = 2' >"$native/seeded_words.txt"
word_run=$(basename "$(grep -lxF -- "-p 3 -d 2" "$native"/*.args)" .args)
error_run=$(basename "$(grep -lxF -- "-x" "$native"/*.args)" .args)

# compares CASE: compare_cases.sh on the native runs and a copy of them.
foreign=$work/foreign
copy() { rm -rf "$foreign" && cp -r "$native" "$foreign"; }
copy
"$compare" "$src" "$native" "$foreign" >"$work/same.log" 2>&1 ||
  fail "compare_cases.sh failed on two copies of the same runs: $(cat "$work/same.log")"

# Each fault: what it changes in the copy, and what compare_cases.sh must
# then say.
faults=(
  "echo 1 >\"\$foreign/$error_run.status\"|the status differs"
  "echo 0 >\"\$foreign/$word_run.status\"; echo 1 >\"\$native/$word_run.status\"|the status differs"
  "echo x >>\"\$foreign/$error_run.out\"|the out differs"
  "echo x >>\"\$foreign/$error_run.err\"|standard error differs"
  "echo kaz >\"\$foreign/$word_run.err\"|wrote \"kaz"
  "rm \"\$foreign/$word_run.status\"|no foreign run"
  "sed -i 's/0611/0612/' \"\$foreign/seeded_words.txt\"|seeded words differ"
  "sed -i '\$d' \"\$foreign/seeded_words.txt\"|seeded words differ"
  "rm \"\$foreign/seeded_words.txt\"|no seeded words in $foreign"
  ": >\"\$native/seeded_words.txt\"|no seeded words in $native"
  "rm -rf \"\$foreign\"; ln -s \"\$native\" \"\$foreign\"|are one folder"
)
for fault in "${faults[@]}"; do
  plant=${fault%%|*} said=${fault#*|}
  copy
  saved=$work/saved
  rm -rf "$saved" && cp -r "$native" "$saved"
  eval "$plant"
  if "$compare" "$src" "$native" "$foreign" >"$work/fault.log" 2>&1; then
    fail "compare_cases.sh passed with the fault: $plant"
  fi
  grep -qF -- "$said" "$work/fault.log" ||
    fail "compare_cases.sh, with the fault $plant, did not say \"$said\": $(cat "$work/fault.log")"
  rm -rf "$native" "$foreign" && mv "$saved" "$native"
done
echo "compare_cases.sh: ${#faults[@]} faults, each failing it"
