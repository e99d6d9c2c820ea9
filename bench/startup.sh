#!/usr/bin/env bash
# Whole-process cost of pronix against the floor of a C program that writes
# five bytes to standard error, linked static-pie with the same hardening
# as pronix, and against pwgen when it is installed: median wall time and
# its ratio to the floor, peak memory, a ten-million-digit word, and the
# period of -r. The packaged command runs in the same rounds: from
# PRONIX_DEB when set, otherwise from packages built in a clone of HEAD.
#
# Usage: bench/startup.sh [RUNS [ROUNDS]]   (defaults 30 runs, 30 rounds)
#
# The machine's speed drifts, so every round times all commands side by side
# and the ratio is taken within the round; the order of the commands flips
# from round to round. The table gives the median over the rounds of each
# round's median and ratio, then the range of the ratio over the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
rounds=${2:-30}
warmup=$((runs / 10 + 10))

tools/install-deps bench
cmake --workflow --preset release >/dev/null
pronix=build/release/cmd/pronix/pronix
work=build/startup
mkdir -p "$work"
# The floor with pronix's own hardening, as the release build names it, and
# without it for comparison.
read -r -a harden < <(sed -n 's/^\(compile\|link\): //p' build/release/hardening.txt | paste -sd' ')
gcc -O2 -fPIE -static-pie "${harden[@]}" -o "$work/floor" bench/floor.c
gcc -O2 -static -o "$work/floor-static" bench/floor.c

deb=${PRONIX_DEB:-}
if [ -z "$deb" ]; then
  rm -rf "$work/deb"
  git clone -q . "$work/deb/pronix"
  (cd "$work/deb/pronix" && dpkg-buildpackage -b -us -uc) >"$work/deb.log" 2>&1
  deb=$(ls "$work"/deb/pronix_*.deb)
fi
rm -rf "$work/packaged"
dpkg-deb --extract "$deb" "$work/packaged"
packaged=$work/packaged/usr/bin/pronix

# iostreams would put their static initialisation into every start.
linkage=dynamic
if ! readelf -lW "$pronix" | grep -q INTERP; then linkage=static; fi
iostreams=absent
if nm -C "$pronix" | grep -q 'std::ios_base::Init'; then iostreams=PRESENT; fi
echo "pronix: $(stat -c %s "$pronix") bytes, $linkage, iostreams $iostreams"

names=(floor "floor -static" pronix "pronix -v" "pronix -vv" "pronix -x" packaged)
cmds=("$work/floor" "$work/floor-static" "$pronix" "$pronix -v" "$pronix -vv" "$pronix -x" "$packaged")
if command -v pwgen >/dev/null; then
  names+=("pwgen 5 1")
  cmds+=("pwgen 5 1")
fi

for ((r = 0; r < rounds; r++)); do
  args=()
  order=("${!cmds[@]}")
  if ((r % 2 == 1)); then mapfile -t order < <(printf "%s\n" "${order[@]}" | tac); fi
  for i in "${order[@]}"; do args+=(-n "${names[i]}" "${cmds[i]}"); done
  # -i: "pronix -x" ends with status 2 on purpose.
  hyperfine -N -i --style none --warmup "$warmup" --runs "$runs" \
    --export-json "$work/round$r.json" "${args[@]}" >/dev/null 2>&1
done

peak() {  # peak resident memory in KiB, median of five runs
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/time.txt"  # after a note on a non-zero status
  done | sort -n | sed -n 3p
}
: >"$work/peaks.txt"
for i in "${!cmds[@]}"; do
  # shellcheck disable=SC2086  # the command strings are split on purpose
  printf '%s\t%s\n' "${names[i]}" "$(peak ${cmds[i]})" >>"$work/peaks.txt"
done

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
peaks = dict(l.rstrip("\n").split("\t") for l in open(f"{work}/peaks.txt"))
medians, ratios = {}, {}
for r in range(rounds):
    res = {x["command"]: x for x in json.load(open(f"{work}/round{r}.json"))["results"]}
    floor = res["floor"]["median"]
    for name, x in res.items():
        medians.setdefault(name, []).append(x["median"])
        ratios.setdefault(name, []).append(x["median"] / floor)
print(f"{'command':13} {'median ms':>10} {'x floor':>8} {'(rounds)':>16} {'peak KiB':>9}")
for name in peaks:
    rs = ratios[name]
    print(f"{name:13} {statistics.median(medians[name]) * 1e3:10.3f}"
          f" {statistics.median(rs):8.3f} {min(rs):7.3f}-{max(rs):<7.3f}"
          f" {peaks[name]:>9}")
PY

# A long word: time and memory grow with the digit count.
hyperfine -N --style none --warmup 1 --runs 5 \
  --export-json "$work/digits.json" \
  "$pronix -d 1000000" "$pronix -d 10000000" >/dev/null 2>&1
p1=$(peak "$pronix" -d 1000000)
p10=$(peak "$pronix" -d 10000000)
python3 - "$work/digits.json" "$p1" "$p10" <<'PY'
import json, sys
t1, t10 = (x["median"] for x in json.load(open(sys.argv[1]))["results"])
p1, p10 = int(sys.argv[2]), int(sys.argv[3])
print(f"-d 1000000:  {t1 * 1e3:9.1f} ms  {p1:7d} KiB")
print(f"-d 10000000: {t10 * 1e3:9.1f} ms  {p10:7d} KiB"
      f"  ({t10 / t1:.1f}x the time of -d 1000000;"
      f" {(p10 - p1) * 1024 / 9e6:.1f} bytes per added digit)")
PY

python3 bench/periods.py "$pronix" 20
