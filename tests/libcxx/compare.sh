#!/usr/bin/env bash
# Builds the word library and seeded_words with clang++ against libc++ and
# against libstdc++, and checks that both print the same words, byte for
# byte: Word's and UniqueWords' draws are pronix's own, and the engines'
# sequences are the standard's. Each binary must use the library it was
# built for, or the comparison would show nothing.
#
# Usage: tests/libcxx/compare.sh WORK_DIR   (the test libcxx.compare)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/testing/script.sh"
build=$(fresh_dir "$1")

for lib in libc++ libstdc++; do
  dir=$build/$lib
  cmake -S "$root/tests/libcxx/stdlib" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=clang++ "-DPRONIX_STDLIB=$lib" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; fail "the configure with $lib failed"; }
  cmake --build "$dir" --target seeded_words >"$dir.build.log" 2>&1 ||
    { cat "$dir.build.log"; fail "the build with $lib failed"; }
  needed=$(readelf -d "$dir/seeded_words" | grep NEEDED)
  case $lib in
    libc++) want='libc\+\+\.so' other='libstdc\+\+\.so' ;;
    libstdc++) want='libstdc\+\+\.so' other='libc\+\+\.so' ;;
  esac
  if ! grep -Eq "$want" <<<"$needed" || grep -Eq "$other" <<<"$needed"; then
    fail "seeded_words built for $lib links: $needed"
  fi
  "$dir/seeded_words" >"$build/$lib.txt" ||
    fail "seeded_words built for $lib failed"
done

if ! cmp -s "$build/libc++.txt" "$build/libstdc++.txt"; then
  diff -u "$build/libstdc++.txt" "$build/libc++.txt" >&2 || true
  fail "libc++ and libstdc++ give different words"
fi
echo "libc++ and libstdc++ agree on $(wc -l <"$build/libc++.txt") lines of seeded words; the first:"
for lib in libstdc++ libc++; do
  printf '%-10s %s\n' "$lib:" "$(head -n 1 "$build/$lib.txt")"
done
