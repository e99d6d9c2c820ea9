#!/usr/bin/env bash
# The completions as a user of the source install meets them: this build
# installed as README's `cmake --install build/release` installs it, into
# /usr/local of a throwaway Debian 12 root (testing/throwaway_root.sh) that
# holds bash, zsh, fish and tmux and nothing that loads completions. In it,
# completions_in_root.sh types `pronix -` and TAB into each shell in tmux:
# before README's line for that shell no shell offers pronix's options,
# after it each does.
#
# Usage: completions_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# BUILD_DIR: a build configured for the prefix /usr/local.
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/testing/script.sh"
# shellcheck source=testing/throwaway_root.sh
. "$src/testing/throwaway_root.sh"
throwaway_root "$3"

# README's line for each shell: the line of its sh blocks whose comment
# begins "# SHELL:".
for shell in bash zsh fish; do
  line=$(sed -n "s/^\(.*[^ ]\)  *# $shell: .*/\1/p" "$src/README.md")
  if [ -z "$line" ] || [ "$(wc -l <<<"$line")" != 1 ]; then
    fail "README.md has not one line for $shell (a command and \"# $shell: ...\"): \"$line\""
  fi
  printf '%s\n' "$line" >"$work/$shell.line"
done

# The package lists stay, for README's apt install.
make_root completions --skip=cleanup/apt/lists --dpkgopt=force-unsafe-io \
  --aptopt='APT::Install-Recommends "false"' --include=tmux,zsh,fish

# The command's files, where the release build's install puts them.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ "$prefix" = /usr/local ] || fail "$build is configured for the prefix \"$prefix\", not /usr/local"
DESTDIR=$root "${sudo[@]}" cmake --install "$build" --component pronix >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
"${sudo[@]}" mkdir -p "$root/test"
"${sudo[@]}" cp "$src/tests/completions/completions_in_root.sh" "$src/testing/script.sh" \
  "$work"/*.line "$root/test/"

status=0
in_namespace 600 chroot "$root" /bin/bash /test/completions_in_root.sh 2>&1 |
  tee "$work/in_root.log" || status=$?
# What each pane wrote and showed outlives the root, to be looked at.
"${sudo[@]}" cp -r "$root/test" "$work/panes"
[ "$status" -eq 0 ] ||
  fail "$(grep '^FAIL: ' "$work/in_root.log" | tail -n 1 | sed 's/^FAIL: //'); the whole output is in $work/in_root.log"
