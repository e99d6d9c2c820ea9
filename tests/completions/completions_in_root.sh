#!/bin/bash
# Run by completions_test.sh as root inside its throwaway Debian 12 root,
# where pronix is installed under /usr/local and /test holds README's line
# for each shell (SHELL.line). For each of bash, zsh and fish, in a tmux
# pane as a terminal shows it: `pronix -` and TAB offer none of pronix's
# options; then README's line for the shell; then they do. Every wait is
# bounded, and a failure ends the run with one line "FAIL: ...".
set -euo pipefail
export LC_ALL=C.UTF-8 HOME=/root
. /test/script.sh

# What only pronix's own completions show: the description of -vv.
own='Print version with details and exit'
sock=/tmp/completions.tmux
t() { tmux -S "$sock" "$@"; }

# until SECONDS TEST...: runs TEST every tenth of a second until it
# succeeds, for SECONDS at most.
until_true() {
  local tenths=$(($1 * 10))
  shift
  while ! "$@"; do
    ((--tenths > 0)) || return 1
    sleep 0.1
  done
}
# shows LINE: the pane, its scrolled-off lines too, holds the line LINE.
shows() { t capture-pane -p -S - | grep -qxF -- "$1"; }
# shows_own: the pane shows the description of pronix's completions.
shows_own() { t capture-pane -p | grep -qF -- "$own"; }
# at_prompt: the cursor stands past the start of the line below the one
# that says "ready-now": the shell has written its prompt and reads keys.
at_prompt() {
  local y x
  read -r y x < <(t display-message -p '#{cursor_y} #{cursor_x}')
  ((y > 0 && x > 0)) && t capture-pane -p -S "$((y - 1))" -E "$((y - 1))" | grep -qxF ready-now
}

# tab NAME COMMAND KEYS...: starts COMMAND in a new tmux session of a wide
# pane, waits for its prompt, types `pronix -` and KEYS, then clears the
# line and runs a printf whose output marks that the keys were read.
# Succeeds where the pane wrote, meanwhile, the description that only
# pronix's completions give: all it wrote is in /test/NAME.log. What it
# showed once the description was there, or after ten seconds without it,
# is in /test/NAME.pane, for the log.
tab() {
  local name=$1 command=$2
  shift 2
  rm -f "/test/$name.log"
  t -f /dev/null new-session -d -x 200 -y 50 \
    "exec env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin $command"
  t send-keys 'printf "%s-%s\n" ready now' Enter
  until_true 60 at_prompt || fail "$name: no prompt after ready-now: $(t capture-pane -p)"
  t pipe-pane -o "cat >>/test/$name.log"
  t send-keys 'pronix -' "$@"
  until_true 10 shows_own || true
  t capture-pane -p | sed '/^$/d' >"/test/$name.pane"
  t send-keys C-u 'printf "%s-%s\n" keys read' Enter
  until_true 60 shows keys-read || fail "$name: the keys were not read: $(t capture-pane -p)"
  t kill-server
  grep -qF -- "$own" "/test/$name.log"
}

# shell NAME COMMAND KEYS...: before and after README's line for NAME.
shell() {
  local name=$1 command=$2
  shift 2
  if tab "$name-before" "$command" "$@"; then
    fail "$name offers pronix's options before README's line: $(cat "/test/$name-before.pane")"
  fi
  echo "completions: $name before README's line:"
  sed 's/^/  /' "/test/$name-before.pane"
  sh -c "$(cat "/test/$name.line")" </dev/null >"/test/$name.setup.log" 2>&1 ||
    fail "README's line for $name: $(cat "/test/$name.setup.log")"
  tab "$name-after" "$command" "$@" ||
    fail "$name offers no options of pronix after README's line ($(cat "/test/$name.line")): $(cat "/test/$name-after.pane")"
  echo "completions: $name after README's line, $(cat "/test/$name.line"):"
  sed 's/^/  /' "/test/$name-after.pane"
}

# bash as a console starts it, a login shell; it lists at the second TAB.
shell bash 'bash -l' Tab Tab
shell zsh zsh Tab
shell fish fish Tab
