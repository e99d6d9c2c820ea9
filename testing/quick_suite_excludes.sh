#!/bin/sh
# Prints the labels that the quick suite, the test preset debug of
# SOURCE_DIR/CMakePresets.json, leaves out: a CTest regular expression for
# --label-exclude. For what runs the quick suite's tests outside the
# preset: debian/rules, and the cross test in its root.
# Usage: quick_suite_excludes.sh SOURCE_DIR
set -eu
presets=$1/CMakePresets.json
labels=$(sed -n '/"name": "debug",/,/}/s/.*"exclude": {"label": "\([^"]*\)".*/\1/p' "$presets")
if [ -z "$labels" ]; then
  echo "quick_suite_excludes.sh: the test preset debug of $presets names no labels to leave out" >&2
  exit 1
fi
echo "$labels"
