# Sourced by the test scripts (tests/*/*.sh): how they fail, and the fresh
# folder each works in.

# fail MESSAGE: says what failed on standard error and ends the script.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# fresh_dir DIR: DIR, emptied or made, as an absolute path.
fresh_dir() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && pwd)
}
