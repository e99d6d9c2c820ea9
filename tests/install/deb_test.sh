#!/usr/bin/env bash
# Builds the Debian packages as README says, from two copies of the tree at
# different paths, the second without its tests (nocheck), and checks what
# a Debian user gets: bit-identical packages without SOURCE_DATE_EPOCH
# set, lintian clean to its pedantic tags, each file in the package its
# kind belongs to, the fields, programs that load the system's libraries
# rather than carry them, a hardened command that runs.
# Builds the release command as README says too and checks its hardening.
#
# Every file an install delivers is in a package: the configure checks
# that each install rule names a package of debian/control as its
# component (cmake/PronixInstall.cmake). The package's version is
# CHANGELOG.md's, as tests/version checks.
#
# Usage: deb_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$(cd "$1" && pwd)
work=$(fresh_dir "$2")

# The commands README gives, which this test runs.
for line in "dpkg-buildpackage -b -us -uc" "cmake --workflow --preset release" \
  "tools/install-deps deb"; do
  grep -qF -- "$line" "$src/README.md" || fail "README lacks \"$line\""
done

# A clone of the tree with the working copy of every tracked file, so that
# a change not yet committed is tested too. Where the tree cannot be cloned
# (a shallow checkout), the files alone, and the revision is the fallback.
copy() { "$src/testing/copy_tree.sh" --clone "$src" "$1"; }

# Builds the packages in a copy at $1, with the build options $2 on top
# of a parallel build on every processor, and the build profiles $3; they
# land beside it.
build() {
  copy "$1"
  if ! (cd "$1" && env -u SOURCE_DATE_EPOCH -u DEB_BUILD_PROFILES \
    DEB_BUILD_OPTIONS="${2:+$2 }parallel=$(nproc)" dpkg-buildpackage -b -us -uc ${3:+"-P$3"}) \
    >"$1.log" 2>&1; then
    tail -n 40 "$1.log" >&2
    fail "dpkg-buildpackage in $1"
  fi
}
a=$work/a/pronix
b=$work/second/copy/pronix
# The second without its tests, as the option and the profile nocheck
# ask together (-Pnocheck also leaves the tests' Build-Depends out): the
# packages are the same whether the build ran them or not.
build "$a"
build "$b" nocheck nocheck

# dpkg-gencontrol and dpkg-shlibdeps warn of a dependency they could not
# work out, such as a substitution variable nothing defined.
if grep -E '^dpkg-[a-z]+: warning:' "$a.log" >&2; then
  fail "the build of $a warns as above"
fi
# Whatever the build leaves in the tree is ignored by git, so that a
# checkout stays clean after a package build.
if [ -d "$a/.git" ]; then
  untracked=$(git -C "$a" status --porcelain --untracked-files=all | sed -n 's/^?? //p')
  [ -z "$untracked" ] || fail "the build left files that git does not ignore:"$'\n'"$untracked"
fi

# The packages debian/control names; those of programs have their debug
# symbols in one each. Their version is debian/changelog's, the tree's
# (upstream) version and a Debian revision.
mapfile -t packages < <(cd "$a" && dh_listpackages)
debs=("${packages[@]}" pronix-dbgsym imprex-gen-dbgsym python3-pronix-dbgsym)
version=$(dpkg-parsechangelog -l "$a/debian/changelog" -S Version)
upstream=$(cmake "-DCHANGELOG=$a/CHANGELOG.md" -P "$src/cmake/ChangelogVersion.cmake")
[[ $version == "$upstream"-* ]] || fail "the package's version $version is not $upstream with a Debian revision"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
for p in "${debs[@]}"; do
  deb=${p}_${version}_${arch}.deb
  [ -f "$work/a/$deb" ] || fail "no $deb in $work/a: $(ls "$work/a")"
  if ! cmp -s "$work/a/$deb" "$work/second/copy/$deb"; then
    diff <(dpkg-deb -c "$work/a/$deb") <(dpkg-deb -c "$work/second/copy/$deb") >&2 || true
    diff <(dpkg-deb -I "$work/a/$deb") <(dpkg-deb -I "$work/second/copy/$deb") >&2 || true
    fail "$deb differs between two builds at different paths, one with its tests and one without"
  fi
done
deb() { echo "$work/a/${1}_${version}_${arch}.deb"; }
package_debs=()
for p in "${packages[@]}"; do package_debs+=("$(deb "$p")"); done

# Every package of the .changes, the debug symbols' too, down to the
# pedantic tags: none is left but those overridden, each with its reason.
changes=$work/a/pronix_${version}_${arch}.changes
[ -f "$changes" ] || fail "no $(basename "$changes") in $work/a"
lint=$(lintian -I --pedantic --show-overrides "$changes" 2>&1 |
  grep -v '^running with root privileges' || true)
echo "lintian -I --pedantic:${lint:+$'\n'}$lint"
if grep -E '^[EWIP]:' <<<"$lint"; then fail "lintian reports the above"; fi
lintian -I --pedantic --fail-on error,warning,info,pedantic "$changes" >/dev/null 2>&1 ||
  fail "lintian fails"

# Fields.
field() { dpkg-deb --field "$(deb "$1")" "$2"; }
dev_depends=$(field libpronix-dev Depends)
for need in libre2-dev libutf8proc-dev pkg-config "imprex-gen \\(= ${version//./\\.}\\)"; do
  grep -qE "(^|, )$need(,| |$)" <<<"$dev_depends" || fail "libpronix-dev Depends lacks $need: $dev_depends"
done
# imprex_add_build_unit reads the caller's revision with git.
grep -qE "(^|, )git(,| |$)" <<<"$(field libpronix-dev Recommends)" ||
  fail "libpronix-dev does not recommend git: $(field libpronix-dev Recommends)"
# The command and the generator serve any architecture's packages that
# call them; the library of each architecture installs beside the others.
[ "$(field pronix Multi-Arch)" = foreign ] || fail "pronix is not Multi-Arch: foreign"
[ "$(field imprex-gen Multi-Arch)" = foreign ] || fail "imprex-gen is not Multi-Arch: foreign"
[ "$(field libpronix-dev Multi-Arch)" = same ] || fail "libpronix-dev is not Multi-Arch: same"
# The programs link the system's libraries as shared ones (below), so no
# package carries code of another source's static archive to name.
for p in "${debs[@]}"; do
  for f in Static-Built-Using Built-Using; do
    [ -z "$(dpkg-deb --field "$work/a/${p}_${version}_${arch}.deb" "$f")" ] ||
      fail "$p has $f, yet nothing of another source is linked into it statically"
  done
done
# The package build ran its whole suite: every test that the test preset
# deb chooses in its tree (registration.* holds what CTest lists there to
# what the test programs hold).
suite=$(cd "$a" && PRONIX_BUILD_DIR=$a/build/deb ctest --preset deb -N | sed -n 's/^Total Tests: //p')
[ "${suite:-0}" -gt 0 ] || fail "the test preset deb chooses no tests in $a/build/deb"
grep -qxF "100% tests passed, 0 tests failed out of $suite" "$a.log" ||
  fail "the package build did not pass all $suite tests of its suite: $(grep -E 'tests (passed|failed)' "$a.log")"
# debian/control's Build-Depends hold what those tests need: they pass
# again with only what a clean root of Build-Depends would hold.
"$src/tests/install/build_depends_test.sh" "$a" "$a.log" "$work/build_depends" ||
  fail "Build-Depends lack what the package build's tests need"
# dh_python3's dependency on the Python it was built for, and the shared
# libraries of the extension.
py_depends=$(field python3-pronix Depends)
for need in 'python3 \(>= 3\.[0-9]+~\)' 'python3 \(<< 3\.[0-9]+\)' 'libstdc\+\+6'; do
  grep -qE "(^|, )$need" <<<"$py_depends" || fail "python3-pronix Depends lacks $need: $py_depends"
done

# The split, by rule: each package holds only files of its kind, and the
# files every user relies on.
declare -A rule=(
  [pronix]='^usr/(bin/[^/]+|share/man/man1/pronix\.1\.gz|share/bash-completion/completions/pronix|share/zsh/vendor-completions/_pronix|share/fish/vendor_completions\.d/pronix\.fish|share/doc/pronix/[^/]+|share/lintian/overrides/pronix)$'
  [libpronix-dev]="^usr/(include/pronix/(internal/)?[^/]+\\.hpp|lib/$multiarch/libpronix[a-z_]*\\.a|lib/$multiarch/pkgconfig/pronix[a-z-]*\\.pc|lib/$multiarch/cmake/pronix/[^/]+\\.cmake|share/doc/libpronix-dev/[^/]+|share/lintian/overrides/libpronix-dev)\$"
  [imprex-gen]='^usr/(libexec/pronix/imprex-gen|share/man/man1/imprex-gen\.1\.gz|share/doc/imprex-gen/[^/]+|share/lintian/overrides/imprex-gen)$'
  [python3-pronix]='^usr/(lib/python3/dist-packages/(pronix|pronix-[^/]+\.dist-info)/[^/]+|share/doc/python3-pronix/[^/]+|share/lintian/overrides/python3-pronix)$'
)
declare -A must=(
  [pronix]='usr/bin/pronix usr/share/man/man1/pronix.1.gz usr/share/bash-completion/completions/pronix usr/share/zsh/vendor-completions/_pronix usr/share/fish/vendor_completions.d/pronix.fish usr/share/doc/pronix/changelog.gz usr/share/doc/pronix/changelog.Debian.gz usr/share/doc/pronix/copyright'
  [libpronix-dev]='usr/include/pronix/pronix.hpp usr/include/pronix/imprex.hpp usr/include/pronix/flag.hpp usr/include/pronix/internal/words.hpp usr/lib/*/libpronix.a usr/lib/*/libpronix_changelog.a usr/lib/*/pkgconfig/pronix.pc usr/lib/*/cmake/pronix/pronixConfig.cmake usr/lib/*/cmake/pronix/pronixConfigVersion.cmake usr/lib/*/cmake/pronix/ImprexBuildUnit.cmake usr/share/doc/libpronix-dev/copyright'
  [imprex-gen]='usr/libexec/pronix/imprex-gen usr/share/man/man1/imprex-gen.1.gz usr/share/doc/imprex-gen/copyright'
  [python3-pronix]='usr/lib/python3/dist-packages/pronix/__init__.py usr/lib/python3/dist-packages/pronix/_pronix.cpython-*.so usr/lib/python3/dist-packages/pronix/_pronix.pyi usr/lib/python3/dist-packages/pronix/py.typed usr/lib/python3/dist-packages/pronix/__main__.py usr/lib/python3/dist-packages/pronix-*.dist-info/METADATA usr/share/doc/python3-pronix/copyright'
)
for p in "${packages[@]}"; do
  [ -n "${rule[$p]-}" ] && [ -n "${must[$p]-}" ] || fail "no rule here for the files of the package $p"
  root=$work/root/$p
  mkdir -p "$root"
  dpkg-deb --extract "$(deb "$p")" "$root"
  files=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
  stray=$(grep -vE "${rule[$p]}" <<<"$files" || true)
  [ -z "$stray" ] || fail "$p holds files that belong elsewhere:"$'\n'"$stray"
  for f in ${must[$p]}; do
    # shellcheck disable=SC2086  # a pattern, expanded in the package
    compgen -G "$root/$f" >/dev/null || fail "$p lacks $f"
  done
done
# Multi-Arch: same: outside the architecture's own folder, libpronix-dev
# holds only files that every architecture's package holds alike, so none
# names the architecture. (The cross build installs two of them together.)
shared=$(cd "$work/root/libpronix-dev" && find . -type f ! -path "./usr/lib/$multiarch/*")
for f in $shared; do
  if zcat -f "$work/root/libpronix-dev/$f" | grep -qE "$multiarch|$arch|$(uname -m)"; then
    fail "libpronix-dev's $f, which every architecture's package holds, names the architecture"
  fi
done

# The CMake package and the pkg-config modules of libpronix-dev name the
# generator that the imprex-gen package installs, in one root.
dev=$work/root/dev
mkdir -p "$dev"
dpkg-deb --extract "$(deb libpronix-dev)" "$dev"
dpkg-deb --extract "$(deb imprex-gen)" "$dev"
gen=$dev/usr/libexec/pronix/imprex-gen
pc_gen=$(PKG_CONFIG_PATH=$dev/usr/lib/$multiarch/pkgconfig \
  pkg-config --variable=imprex_gen pronix-imprex) || fail "pkg-config finds no pronix-imprex in libpronix-dev"
# The modules name /usr, where the packages install, so the path is read
# in the root where the two packages were unpacked together.
[ "$dev$pc_gen" = "$gen" ] || fail "pronix-imprex.pc's imprex_gen is $pc_gen, not the imprex-gen package's ${gen#"$dev"}"
# The modules name /usr, whose folders pkg-config knows and leaves out of
# every module's flags, so that no system -I or -L comes before a caller's
# own: unpacked elsewhere, they name no folder at all (where they named
# their own folder, relative to the file, the flags would name the root).
for pc in "$dev/usr/lib/$multiarch/pkgconfig"/*.pc; do
  m=$(basename "$pc" .pc)
  flags=$(PKG_CONFIG_PATH=$dev/usr/lib/$multiarch/pkgconfig pkg-config --cflags --libs "$m") ||
    fail "pkg-config --cflags --libs $m in libpronix-dev"
  [[ " $flags" != *" -I"* && " $flags" != *" -L"* ]] ||
    fail "pkg-config --cflags --libs $m in libpronix-dev names a folder: $flags"
done
mkdir -p "$work/find"
cat >"$work/find/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(find LANGUAGES NONE)
find_package(pronix CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${DEV}")
get_target_property(gen pronix::imprex_gen LOCATION)
file(WRITE "${CMAKE_BINARY_DIR}/gen" "${gen}")
END
cmake -S "$work/find" -B "$work/find/build" "-DDEV=$dev/usr/lib/$multiarch/cmake" \
  >"$work/find.log" 2>&1 || { cat "$work/find.log" >&2; fail "find_package(pronix) in libpronix-dev"; }
[ "$(<"$work/find/build/gen")" = "$gen" ] ||
  fail "pronix::imprex_gen is $(<"$work/find/build/gen"), not the imprex-gen package's $gen"

# Hardening of a binary whose function symbols are in $2 (the binary
# itself, or its detached debug file): position-independent, full RELRO,
# BIND_NOW, and the stack canary and CET landing pads in its own code.
# hardening-check is not used: it takes a static-pie for a shared object.
hardened() {
  local bin=$1 symbols=$2 label=$3 header programs dynamic
  # Read whole: grep -q would end the pipe early, and pipefail with it.
  header=$(readelf -hW "$bin")
  programs=$(readelf -lW "$bin")
  dynamic=$(readelf -dW "$bin")
  grep -qE 'Type: +DYN' <<<"$header" || fail "$label is not position-independent"
  grep -q GNU_RELRO <<<"$programs" || fail "$label has no RELRO"
  grep -qE '\(FLAGS(_1)?\) .*(BIND_NOW|\bNOW\b)' <<<"$dynamic" || fail "$label has no BIND_NOW"
  # The functions of pronix's own namespaces and main, as start and end.
  # A detached debug file has no contents for .interp: readelf says so.
  readelf -sW "$symbols" 2>/dev/null |
    awk '$4 == "FUNC" && $7 != "UND" && $3 != "0" &&
         $8 ~ /^(_ZN[KVRO]*(6pronix|6imprex|4flag)|main$)/ { print $2, $3 }' \
      >"$work/own.txt"
  [ -s "$work/own.txt" ] || fail "$label: no symbols of its own in $symbols"
  objdump -d --no-show-raw-insn "$bin" >"$work/code.txt"
  read -r canary endbr < <(awk '
    function hex(s,   i, n) {
      n = 0; s = tolower(s)
      for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return n
    }
    FNR == NR {
      start[NR] = hex($1)
      size[NR] = $2 ~ /^0x/ ? hex(substr($2, 3)) : $2 + 0
      n = NR
      next
    }
    /^ *[0-9a-f]+:/ {
      a = $1; sub(/:$/, "", a); a = hex(a)
      for (i = 1; i <= n; i++) {
        if (a >= start[i] && a < start[i] + size[i]) {
          if ($0 ~ /%fs:0x28/) canary[i] = 1
          if (a == start[i] && $2 == "endbr64") endbr[i] = 1
        }
      }
    }
    END { c = 0; e = 0; for (i in canary) c++; for (i in endbr) e++; print c, e }
  ' "$work/own.txt" "$work/code.txt")
  ((canary > 0)) || fail "$label: none of its own functions checks a stack canary"
  ((endbr > 0)) || fail "$label: none of its own functions starts with endbr64"
  echo "$label: $(sed -n 's/^ *Type: *//p' <<<"$header"); $(grep -c GNU_RELRO <<<"$programs") GNU_RELRO;" \
    "$(grep -E '\(FLAGS(_1)?\)' <<<"$dynamic" | sed 's/.*(\(FLAGS[_1]*\)) *\(Flags: \)*/\1 /' | paste -sd';');" \
    "own functions with a canary: $canary, starting with endbr64: $endbr of $(wc -l <"$work/own.txt")"
}

# The detached debug files of the packages carry the symbols.
debug_file() {
  local id
  id=$(readelf -nW "$1" | sed -n 's/.*Build ID: *//p')
  echo "$work/root/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
}
mkdir -p "$work/root/dbgsym"
dpkg-deb --extract "$(deb pronix-dbgsym)" "$work/root/dbgsym"
dpkg-deb --extract "$(deb imprex-gen-dbgsym)" "$work/root/dbgsym"
dpkg-deb --extract "$(deb python3-pronix-dbgsym)" "$work/root/dbgsym"
command=$work/root/pronix/usr/bin/pronix
hardened "$command" "$(debug_file "$command")" "packaged pronix"
for g in $gen; do hardened "$g" "$(debug_file "$g")" "packaged ${g##*/}"; done
module=$(compgen -G "$work/root/python3-pronix/usr/lib/python3/dist-packages/pronix/_pronix.*.so")
hardened "$module" "$(debug_file "$module")" "packaged ${module##*/}"
# The packaged programs load the system's libraries, which their packages
# depend on: $2 lists each library as "soname-prefix package source-library".
# None of a library's own functions is in the program (its defined, not
# weak, function symbols), which a static archive of it would put there.
links_shared() {
  local bin=$1 package=$2 label=$3 needed depends lib prefix dep so own
  needed=$(readelf -dW "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  depends=$(field "$package" Depends)
  grep -q INTERP <<<"$(readelf -lW "$bin")" || fail "$label is linked statically"
  nm --defined-only "$(debug_file "$bin")" 2>/dev/null | awk '$2 == "T" { print $3 }' | sort -u >"$work/defined.txt"
  [ -s "$work/defined.txt" ] || fail "$label: no function symbols in its debug file"
  shift 3
  for lib in "$@"; do
    read -r prefix dep so <<<"$lib"
    grep -qx "$prefix\.so\.[0-9.]*" <<<"$needed" ||
      fail "$label does not load $prefix: NEEDED $(paste -sd' ' <<<"$needed")"
    grep -qE "(^|, )$(sed 's/[+.]/\\&/g' <<<"$dep")[0-9a-z.+-]*( |,|$)" <<<"$depends" ||
      fail "$package does not depend on $dep: $depends"
    own=$(nm -D --defined-only "/usr/lib/$multiarch/$so" | awk '$2 == "T" { print $3 }' | sort -u |
      comm -12 - "$work/defined.txt" | head -n 3 | paste -sd' ')
    [ -z "$own" ] || fail "$label holds functions of $so, linked in statically: $own"
  done
  echo "$label: NEEDED $(paste -sd' ' <<<"$needed"); Depends: $depends"
}
links_shared "$command" pronix "packaged pronix" \
  "libc libc6 libc.so.6" "libstdc++ libstdc++6 libstdc++.so.6" "libutf8proc libutf8proc libutf8proc.so"
links_shared "$gen" imprex-gen "packaged imprex-gen" \
  "libc libc6 libc.so.6" "libstdc++ libstdc++6 libstdc++.so.6" \
  "libutf8proc libutf8proc libutf8proc.so" "libre2 libre2- libre2.so"

printed=$("$command" -v) || fail "packaged pronix -v: status $?"
[ "$printed" = "$upstream" ] || fail "packaged pronix -v printed \"$printed\", not the package's upstream version $upstream"
word=$("$command" 2>&1 >/dev/null) || fail "packaged pronix: status $?"
grep -qxEf "$src/testing/default_word.ere" <<<"$word" ||
  fail "packaged pronix wrote \"$word\""
echo "packaged pronix $version wrote $word"
# The packaged module imports under /usr/bin/python3 with the same version.
printed=$(cd "$work" && PYTHONPATH=$work/root/python3-pronix/usr/lib/python3/dist-packages \
  /usr/bin/python3 -c 'import pronix; print(pronix.__version__, pronix.word())') ||
  fail "the packaged module pronix does not import"
[ "${printed% *}" = "$upstream" ] || fail "the packaged pronix.__version__ is ${printed% *}, not the package's upstream version $upstream"
echo "packaged python3-pronix $version made ${printed#* }"

# The release command of tools/run and cmake --install, built with the
# project's flags alone: every unit of it compiled with the hardening flags.
if ! (cd "$a" && cmake --workflow --preset release) >"$work/release.log" 2>&1; then
  tail -n 40 "$work/release.log" >&2
  fail "release build"
fi
release=$a/build/release/cmd/pronix/pronix
for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fstack-clash-protection -fcf-protection; do
  lacking=$(grep '"command"' "$a/build/release/compile_commands.json" | grep -vcF -- " $flag " || true)
  ((lacking == 0)) || fail "$lacking release units compiled without $flag"
done
hardened "$release" "$release" "release pronix"
# The release build is static-pie where the toolchain has it, as README's
# table says (release_test.sh holds the choice to the processor).
if [ "$(sed -n 's/^command: //p' "$a/build/release/hardening.txt")" = static-pie ]; then
  ! grep -q INTERP <<<"$(readelf -lW "$release")" || fail "release pronix, static-pie, needs the dynamic loader"
fi
