#!/usr/bin/env bash
# Compares the runs that run_cases.sh kept of the build machine's command
# (NATIVE_DIR) and of the foreign one (FOREIGN_DIR): standard output and
# status byte for byte; standard error byte for byte, but where the native
# run wrote a word (status 0), which is random: there each run's word must
# have the shape its -p and -d ask for (testing/default_word.ere's letter
# classes, the letters capped at six). Then the output of seeded_words
# that each folder holds as seeded_words.txt, byte for byte. Two folders
# that are one are refused: what they hold would match itself.
# Usage: compare_cases.sh SOURCE_DIR NATIVE_DIR FOREIGN_DIR
set -euo pipefail
src=$1 native=$2 foreign=$3
. "$src/testing/script.sh"
[ ! "$native" -ef "$foreign" ] || fail "$native and $foreign are one folder"
default_word=$(<"$src/testing/default_word.ere")
[[ $default_word =~ ^\((\[[a-z]+\])(\[[a-z]+\])(\[[a-z]+\])\| ]] ||
  fail "testing/default_word.ere does not start with three letter classes: $default_word"
c1=${BASH_REMATCH[1]} v=${BASH_REMATCH[2]} c=${BASH_REMATCH[3]}

# shape P D: the pattern of a word of P letters (six at most) and D digits.
shape() {
  local n=$(($1 > 6 ? 6 : $1)) cons=$c1 vow=$v i
  for ((i = 2; i <= n; i++)); do
    if ((i % 2 == 0)); then cons+=$v vow+=$c; else cons+=$c vow+=$v; fi
  done
  local letters="($cons|$vow)"
  ((n > 0)) || letters=
  echo "^${letters}[0-9]{$2}\$"
}
# bytes FILE: FILE's contents, trailing line breaks and all.
bytes() { cat "$1"; echo x; }

count=0 words=0
for args_file in "$native"/*.args; do
  n=$(basename "$args_file" .args)
  args=$(<"$args_file")
  [ -f "$foreign/$n.status" ] || fail "pronix $args: no foreign run"
  for kind in out status; do
    cmp -s "$native/$n.$kind" "$foreign/$n.$kind" ||
      fail "pronix $args: the $kind differs: \"$(<"$native/$n.$kind")\" here, \"$(<"$foreign/$n.$kind")\" there"
  done
  if [ "$(<"$native/$n.status")" = 0 ]; then
    p=3 d=2
    read -ra a <<<"$args"
    for ((i = 0; i < ${#a[@]}; i += 2)); do
      case ${a[i]} in -p) p=$((a[i + 1])) ;; -d) d=$((a[i + 1])) ;; esac
    done
    pattern=$(shape "$p" "$d")
    for side in "$native" "$foreign"; do
      word=$(bytes "$side/$n.err")
      [[ ${word%x} =~ $pattern ]] || fail "pronix $args wrote \"${word%x}\" in $side, not $pattern"
    done
    words=$((words + 1))
  else
    cmp -s "$native/$n.err" "$foreign/$n.err" || {
      diff "$native/$n.err" "$foreign/$n.err" >&2 || true
      fail "pronix $args: standard error differs (above: here, then there)"
    }
  fi
  count=$((count + 1))
done
((count > 0)) || fail "no runs in $native"
echo "cross: pronix run $count ways, as on the build machine ($words words of their shape)"

for side in "$native" "$foreign"; do
  [ -s "$side/seeded_words.txt" ] || fail "no seeded words in $side"
done
if ! cmp -s "$native/seeded_words.txt" "$foreign/seeded_words.txt"; then
  diff -u "$native/seeded_words.txt" "$foreign/seeded_words.txt" | head -n 20 >&2 || true
  fail "the seeded words differ from the build machine's (above)"
fi
echo "cross: $(wc -l <"$foreign/seeded_words.txt") lines of seeded words, as on the build machine"
