#!/usr/bin/env bash
# Fails, naming them, on the C and C++ files of the tree that clang-format
# with the repository's .clang-format would change.
# Usage: format_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
cf=$(command -v clang-format || command -v clang-format-14) || {
  echo "format_test.sh: clang-format is not installed" >&2
  exit 1
}
# The tracked files, or every file of a copy of the tree without git.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard \
    -- '*.cpp' '*.hpp' '*.c' '*.h')
else
  mapfile -d '' files < <(find . -path ./build -prune -o -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0)
fi
present=()
for f in "${files[@]}"; do
  [[ -f $f ]] && present+=("$f")
done
# Runs over every file, a few dozen files each, side by side on every
# processor; only when one fails, one run a file, to name the files it
# would change.
bad=()
if ! printf '%s\0' "${present[@]}" |
  xargs -0 -n 24 -P "$(nproc)" "$cf" --dry-run -Werror >/dev/null 2>&1; then
  for f in "${present[@]}"; do
    "$cf" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
fi
if [[ ${#bad[@]} -gt 0 ]]; then
  echo "not formatted with $cf (run: $cf -i FILE):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "${#files[@]} files formatted"
