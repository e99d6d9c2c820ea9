#!/usr/bin/env bash
# Copies the working tree of the git checkout SOURCE into DEST as it stands
# now, changes not yet committed included, for the scripts that build
# pronix the way a user who got the source would.
#
# Usage: testing/copy_tree.sh [--clone] SOURCE DEST
#   (default)  the files git tracks and the new ones it does not ignore,
#              without git: an exported copy;
#   --clone    DEST is first a clone of SOURCE, so that its history and
#              revision are there, and the tracked files are copied over it:
#              what git shows untracked in DEST is then only what a build
#              there left. Where SOURCE cannot be cloned (a shallow
#              checkout), the files alone.
# A file deleted but not yet committed is left out.
set -euo pipefail
clone=
if [[ ${1-} == --clone ]]; then
  clone=1
  shift
fi
[[ $# -eq 2 ]] || {
  echo "usage: $0 [--clone] SOURCE DEST" >&2
  exit 2
}
src=$1
dest=$2

files=(--cached)
if [[ -n $clone ]]; then
  git clone -q --no-hardlinks "$src" "$dest" 2>/dev/null || mkdir -p "$dest"
else
  mkdir -p "$dest"
  files+=(--others --exclude-standard)
fi
(cd "$src" && git ls-files -z "${files[@]}" | while IFS= read -r -d '' f; do
  if [[ -e $f ]]; then printf '%s\0' "$f"; fi
done | tar --null -T - -cf -) | tar -C "$dest" -xf -
