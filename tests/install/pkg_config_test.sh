#!/usr/bin/env bash
# Programs built against a staged install (install.staged's) as a Makefile
# would build them: one per pkg-config module, with that module's flags
# alone, each doing what its library promises. The version program links
# a build unit that the staged imprex-gen writes.
#
# Usage: pkg_config_test.sh SOURCE_DIR STAGE WORK_DIR CXX
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$1
stage=$2
work=$(fresh_dir "$3")
cxx=$4

# Under lib, or lib/<multiarch> where the prefix is /usr.
pc=$(find "$stage" -path '*/pkgconfig/pronix.pc')
[[ -n $pc ]] || fail "no pkgconfig/pronix.pc under $stage"
export PKG_CONFIG_PATH=${pc%/pronix.pc}
unset PKG_CONFIG_LIBDIR

# The build unit of the version program, as the staged imprex-gen writes it.
gen=$(pkg-config --variable=imprex_gen pronix-imprex)
printf '## [4.5.6]\n' >"$work/CHANGELOG.md"
"$gen" --package main --revision 0123abc --changelog "$work/CHANGELOG.md" \
  --output "$work/unit.cpp" || fail "$gen: status $?"

# One program per module, built with that module alone, as a Makefile
# would (its shell reads pkg-config's words).
build_with() {
  local module=$1 name=$2
  shift 2
  eval "\"\$cxx\" -std=c++20 -Wall -Werror -o \"\$work/\$name\" \"\$@\" $(pkg-config --cflags --libs "$module")" \
    >"$work/$name.log" 2>&1 || fail "build with $module: $(cat "$work/$name.log")"
}
cat >"$work/words.cpp" <<'END'
#include <pronix/pronix.hpp>
#include <cstdio>
int main() { std::puts(pronix::New().c_str()); }
END
build_with pronix-pronix words "$work/words.cpp"
"$work/words" | grep -qxEf "$src/testing/default_word.ere" || fail "words wrote $("$work/words")"

cat >"$work/flags.cpp" <<'END'
#include <pronix/flag.hpp>
#include <cstdio>
int main() { std::puts(pronix::flag::CommandLine().Usage().empty() ? "none" : "usage"); }
END
build_with pronix-flag flags "$work/flags.cpp"

cat >"$work/version.cpp" <<'END'
#include <pronix/imprex.hpp>
int main() {
  imprex::InitFlags();
  imprex::PrintDetails();
}
END
build_with pronix-imprex version "$work/version.cpp" "$work/unit.cpp"
[[ $("$work/version") == 4.5.6-0123abc ]] || fail "version wrote $("$work/version")"

cat >"$work/changelog.cpp" <<'END'
#include <pronix/changelog.hpp>
#include <cstdio>
int main(int, char** argv) {
  imprex::Imprex record;
  if (!imprex::ParseChangelog(record, argv[1]).ok()) return 1;
  std::puts(record.ChangelogVersion.c_str());
}
END
build_with pronix-changelog changelog "$work/changelog.cpp"
[[ $("$work/changelog" "$work/CHANGELOG.md") == 4.5.6 ]] || fail "changelog did not read 4.5.6"

echo "programs built with the modules of $stage: passed"
