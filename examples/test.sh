#!/usr/bin/env bash
# Builds and runs examples/hello against pronix taken each way a user can
# take it, and checks what each way brings into hello's build:
#   installed package  the install of a static build (STATIC_BUILD, this
#                      test's own build tree) and of a
#                      BUILD_SHARED_LIBS build, each checked file by file;
#   system             (only when asked for) the package installed in the
#                      system's prefix, such as Debian's libpronix-dev;
#   add_subdirectory   this tree, with GCC and with clang, Debug and Release,
#                      in a parent that builds shared libraries;
#   FetchContent       a local repository whose one commit is this working
#                      tree, uncommitted changes included (no network);
#   exported copy      the working tree's files without git, built on its
#                      own: stamped with the fallback revision.
# As a sub-project pronix must add no tests, no CPack configuration and no
# install rules to hello's build, build neither its command nor shared
# libraries of its own, and must not clash with hello's own targets named
# flag and imprex. hello's own shared library exports none of pronix's
# symbols, and pronix's shared libraries export only what their headers
# declare and what pronix's own programs and libraries call.
# examples/plain/app, which calls every function of pronix's headers, is
# built against the static install with its Makefile (plain make and
# pkg-config) and with Meson, and with the Makefile against the shared one.
# Everything builds with warnings as errors, conversions and shadowing
# included.
#
# Usage: examples/test.sh STATIC_BUILD WORK_DIR ROUTE
# STATIC_BUILD: a build tree of pronix with static libraries (empty for the
# route system, which builds against the system's package); ROUTE: one of
# static, shared, subdirectory, fetch, export, plain, meson and system. Each
# route is a test of its own (examples.ROUTE, labelled examples; system,
# which needs pronix's package installed in the system, is labelled system
# as well and runs only when asked for).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/testing/script.sh"
static_build=${1:+$(cd "$1" && pwd)}
work=$(fresh_dir "$2")
route=$3
hello_src="$root/examples/hello"
cxx_flags="-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror"
generator=(-G Ninja -DCMAKE_BUILD_TYPE=Debug)

# Installed programs must find their libraries by themselves.
unset LD_LIBRARY_PATH

# Runs a built program with a bound on its time; "$out" gets its standard
# output byte for byte, "$rc" its status.
run() {
  rc=0
  # The x keeps trailing line breaks from being stripped.
  out=$(timeout 10 "$@" && echo x || { status=$?; echo x; exit $status; }) || rc=$?
  out=${out%x}
  [[ $rc -ne 124 ]] || fail "$* did not end within 10 s"
}

# export_tree DIR: the working tree's files, tracked or new but not
# ignored, as they stand now, copied into DIR.
export_tree() { "$root/testing/copy_tree.sh" "$root" "$1"; }

# The version a changelog states, read as the configure reads pronix's own
# (a test holds that reading to the one a build unit is stamped with).
changelog_version() {
  cmake "-DCHANGELOG=$1" -P "$root/cmake/ChangelogVersion.cmake" || fail "no version in $1"
}

case $route in
  static | shared | subdirectory | fetch | export | plain | meson | system) ;;
  *) fail "no route \"$route\"" ;;
esac
want() { [[ $1 == "$route" ]]; }

hello_version=$(changelog_version "$hello_src/CHANGELOG.md")
if [[ $route != system ]]; then
  [[ -n $static_build ]] || fail "the route $route needs a build tree of pronix"
  pronix_version=$(<"$static_build/version") || fail "$static_build: no version file"
fi
revision='[0-9a-f]{7}'
# A word of the default shape, and the letters of a longer one (six letters,
# one digit) from the same pattern: the first consonant, a vowel, a later
# consonant.
default_word=$(<"$root/testing/default_word.ere")
[[ $default_word =~ ^\((\[[a-z]+\])(\[[a-z]+\])(\[[a-z]+\])\| ]] ||
  fail "testing/default_word.ere does not start with three letter classes: $default_word"
c1=${BASH_REMATCH[1]} v=${BASH_REMATCH[2]} c=${BASH_REMATCH[3]}
default_word="^$default_word$"
long_word="^($c1$v$c$v$c$v|$v$c$v$c$v$c)[0-9] 17\.46$"

# check_version PROGRAM VERSION: -v prints VERSION, -vv VERSION-REVISION.
check_version() {
  run "$1" -v
  [[ $rc -eq 0 && $out == "$2" ]] || fail "$1 -v: status $rc, output \"$out\", wanted \"$2\""
  run "$1" -vv
  [[ $rc -eq 0 && $out =~ ^${2//./\\.}-$revision$ ]] ||
    fail "$1 -vv: status $rc, output \"$out\""
}

# check_hello BUILD: hello's words and build record.
check_hello() {
  local hello="$1/hello"
  run "$hello"
  [[ $rc -eq 0 ]] || fail "$hello: status $rc"
  local lines
  mapfile -t lines <<<"${out%$'\n'}"
  [[ ${#lines[@]} -eq 2 && $out == *$'\n' && ${lines[0]} =~ $long_word &&
     ${lines[1]} =~ $default_word ]] || fail "$hello wrote: \"$out\""
  check_version "$hello" "$hello_version"
  echo "hello ($1): ${lines[0]} / ${lines[1]}, $(timeout 10 "$hello" -vv)"
}

# check_app APP: the words, changelog versions, usage and build record of
# examples/plain/app, given pronix's CHANGELOG.md.
app_version=$(changelog_version "$root/examples/plain/CHANGELOG.md")
check_app() {
  run "$1" "$root/CHANGELOG.md"
  [[ $rc -eq 0 ]] || fail "$1: status $rc"
  local lines
  mapfile -t lines <<<"${out%$'\n'}"
  [[ ${#lines[@]} -eq 8 && ${lines[0]} =~ $default_word && ${lines[1]} =~ $long_word &&
     ${lines[2]} == ab && ${lines[3]} == "$pronix_version $pronix_version" &&
     ${lines[4]} == "own: Usage of own:" &&
     ${lines[7]} =~ ^${app_version//./\\.}\ ${app_version//./\\.}-$revision$ ]] ||
    fail "$1 wrote: \"$out\""
  check_version "$1" "$app_version"
  echo "app ($1): ${lines[0]} / ${lines[1]}, $(timeout 10 "$1" -vv)"
}

# build_app BUILD STAGE [meson]: builds examples/plain/app in BUILD against
# the pronix installed in STAGE, which only pkg-config finds: with the
# Makefile (and a run path to a shared pronix), or with Meson.
build_app() {
  local build=$1 pc
  pc=$(dirname "$2"/lib*/pkgconfig/pronix.pc)
  mkdir -p "$build"
  if [[ ${3-} == meson ]]; then
    PKG_CONFIG_PATH="$pc" CXXFLAGS="$cxx_flags" \
      meson setup "$build" "$root/examples/plain" >"$build.configure.log" 2>&1 ||
      { cat "$build.configure.log"; fail "meson setup of $build"; }
    grep -q 'Run-time dependency pronix found: YES' "$build.configure.log" ||
      fail "meson did not find pronix: $(cat "$build.configure.log")"
    ninja -C "$build" >"$build.build.log" 2>&1 || { cat "$build.build.log"; fail "build of $build"; }
  else
    PKG_CONFIG_PATH="$pc" make -C "$build" \
      -f "$root/examples/plain/Makefile" "CXXFLAGS=-O2 $cxx_flags" \
      "LDFLAGS=-Wl,-rpath,${pc%/pkgconfig}" \
      >"$build.build.log" 2>&1 || { cat "$build.build.log"; fail "build of $build"; }
  fi
}

# no_pronix_exports LIBRARY: a shared library of the user's, linked with
# pronix's static libraries, exports none of their symbols.
no_pronix_exports() {
  local exported
  exported=$(nm -DC --defined-only "$1" | grep -E ' (pronix|imprex)::' || true)
  [[ -z $exported ]] || fail "$1 exports pronix's symbols:"$'\n'"$exported"
}

# configure_hello BUILD ARGS...: configures hello with warnings as errors.
configure_hello() {
  local build=$1
  shift
  cmake -S "$hello_src" -B "$build" "${generator[@]}" \
    "-DCMAKE_CXX_FLAGS=$cxx_flags" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    "$@" >"$build.configure.log" || { cat "$build.configure.log"; fail "configure of $build"; }
}

build() {
  cmake --build "$1" --parallel 2 >"$1.build.log" || { cat "$1.build.log"; fail "build of $1"; }
}

# check_installed STAGE BUILD [SHARED]: the stage holds exactly what an
# install of the pronix build BUILD delivers; its command prints pronix's
# version and revision without help from the build tree, and so does its
# Python module, when the build has one.
check_installed() {
  local stage=$1 tree=$2 libdir config
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$tree/CMakeCache.txt")
  config=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$tree/CMakeCache.txt")
  local shared=()
  if [[ ${3-} == shared ]]; then
    # The soversion as the build gave it to the library it built.
    local soversion
    soversion=$(readelf -d "$tree/pronix/libpronix.so" |
      sed -n 's/.*Library soname: \[libpronix\.so\.\(.*\)\]$/\1/p')
    [[ -n $soversion ]] || fail "$tree/pronix/libpronix.so has no soname"
    shared=("-DSHARED=${pronix_version%%[!0-9.]*};$soversion")
  fi
  cmake "-DSTAGE=$stage" "-DLIBDIR=$libdir" "-DCONFIG=${config,,}" "${shared[@]}" \
    "-DBUILD=$tree" -P "$root/tests/install/check_installed.cmake"
  check_version "$stage/bin/pronix" "$pronix_version"
  if [[ -d $tree/python/pronix ]]; then
    local package
    package=$(sed -n 's/^PRONIX_PYTHON_INSTALL_DIR:[A-Z]*=//p' "$tree/CMakeCache.txt")
    run env "PYTHONPATH=$stage/$package" /usr/bin/python3 -c 'import pronix; print(pronix.__version__, end="")'
    [[ $rc -eq 0 && $out == "$pronix_version" ]] ||
      fail "the installed module pronix: status $rc, version \"$out\""
  fi
}

# check_parent BUILD [tests]: pronix, a sub-project of hello, added nothing
# of its own to hello's build beyond its libraries, command and generator;
# with "tests", hello was built with HELLO_TESTS, so CTest is on.
check_parent() {
  local build=$1 asked='GTest_DIR|GTEST_[A-Z_]*'
  [[ ${2-} == tests ]] || asked+='|BUILD_TESTING'
  ! grep -Eq "^($asked):" "$build/CMakeCache.txt" ||
    fail "$build: pronix asked for tests: $(grep -E "^($asked):" "$build/CMakeCache.txt")"
  local tests
  tests=$(find "$build" -name '*_test' -type f -o -name '*_test.dir' -type d)
  [[ -z $tests ]] || fail "$build: test programs of pronix: $tests"
  local cpack
  cpack=$(find "$build" -name 'CPack*Config.cmake')
  [[ -z $cpack ]] || fail "$build: CPack configuration: $cpack"
  if [[ ${2-} == tests ]]; then
    local names
    names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [[ $names == hello.version ]] || fail "$build: tests registered: $names"
  else
    local ctest_files
    ctest_files=$(find "$build" -name CTestTestfile.cmake)
    [[ -z $ctest_files ]] || fail "$build: CTest files: $ctest_files"
  fi
  # The command is not built for hello; imprex-gen is, for its build unit.
  local built
  built=$(find "$build" -type f \( -name pronix -o -name imprex-gen \) | sed "s|^$build/||")
  [[ $built == */imprex-gen ]] || fail "$build: pronix's programs built: $built"
  cmake --install "$build" --prefix "$build.stage" >/dev/null
  local installed
  installed=$(cd "$build.stage" && find . ! -type d | sort | tr '\n' ' ')
  [[ $installed == "./bin/hello ./lib/libhello_greeting.so ./lib/libhello_greeting.so.3 ./lib/libhello_greeting.so.3.1.4 " ]] ||
    fail "$build: the install holds $installed"
  # pronix is static here: in hello's shared library, not beside it.
  ! readelf -d "$build/libhello_greeting.so" | grep -q 'NEEDED.*libpronix' ||
    fail "$build: libhello_greeting.so needs a shared pronix"
  no_pronix_exports "$build/libhello_greeting.so"
  # What was installed runs from there, the build tree aside.
  run "$build.stage/bin/hello"
  [[ $rc -eq 0 ]] || fail "$build.stage/bin/hello: status $rc"
}

# The static install, for the routes that need it.
static_stage="$work/static.stage"
install_static() {
  [[ ! -d $static_stage ]] || return 0
  cmake --install "$static_build" --prefix "$static_stage" >/dev/null
}

if want static; then
  echo "== installed package, static"
  install_static
  stage=$static_stage
  check_installed "$stage" "$static_build"
  configure_hello "$work/static" -DHELLO_PRONIX=package "-DCMAKE_PREFIX_PATH=$stage"
  # No package registry and no system prefix: only the stage can satisfy
  # find_package.
  found=$(sed -n 's/^pronix_DIR:PATH=//p' "$work/static/CMakeCache.txt")
  [[ $found == "$stage/"*/cmake/pronix ]] || fail "the package came from $found"
  build "$work/static"
  check_hello "$work/static"
  no_pronix_exports "$work/static/libhello_greeting.so"

  # The package answers to its own version; a keyword that
  # imprex_add_build_unit does not know stops the configure.
  mkdir -p "$work/keyword"
  cat >"$work/keyword/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(keyword LANGUAGES NONE)
find_package(pronix ${WANTED} EXACT CONFIG REQUIRED)
if(NOT pronix_VERSION STREQUAL WANTED)
  message(FATAL_ERROR "pronix ${pronix_VERSION}, wanted ${WANTED}")
endif()
add_custom_target(app)
imprex_add_build_unit(TARGET app PACKAGE main CHANGELOG CHANGELOG.md SOURCES a.cpp)
END
  ! cmake -S "$work/keyword" -B "$work/keyword/build" "-DCMAKE_PREFIX_PATH=$stage" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DWANTED=${pronix_version%%[!0-9.]*}" \
    >"$work/keyword.log" 2>&1 || fail "an unknown keyword was accepted"
  grep -q 'unknown arguments: SOURCES;a.cpp' "$work/keyword.log" ||
    { cat "$work/keyword.log"; fail "an unknown keyword failed for another reason"; }
fi

if want system; then
  echo "== installed in the system"
  configure_hello "$work/system" -DHELLO_PRONIX=package
  found=$(sed -n 's/^pronix_DIR:PATH=//p' "$work/system/CMakeCache.txt")
  [[ $found == /usr/lib/*/cmake/pronix ]] || fail "the package came from $found"
  build "$work/system"
  check_hello "$work/system"
fi

if want shared; then
  echo "== installed package, shared"
  tree="$work/pronix-shared"
  cmake -S "$root" -B "$tree" "${generator[@]}" -DPRONIX_TESTS=OFF \
    -DBUILD_SHARED_LIBS=ON >/dev/null
  build "$tree"
  stage="$work/shared.stage"
  cmake --install "$tree" --prefix "$stage" >/dev/null
  check_installed "$stage" "$tree" shared
  needed=$(readelf -d "$stage/bin/pronix")
  [[ $needed == *'NEEDED'*'libpronix.so.'* ]] || fail "bin/pronix is not linked with the shared libraries: $needed"
  [[ $needed != *'NEEDED'*'libre2'* ]] || fail "bin/pronix needs RE2: $needed"
  # The changelog reader and RE2 are for imprex-gen: the command loads
  # neither, not even through one of its libraries.
  loaded=$(ldd "$stage/bin/pronix")
  [[ $loaded != *libre2* && $loaded != *libpronix_changelog* ]] ||
    fail "bin/pronix loads the changelog reader: $loaded"
  configure_hello "$work/shared" -DHELLO_PRONIX=package "-DCMAKE_PREFIX_PATH=$stage"
  build "$work/shared"
  [[ $(readelf -d "$work/shared/hello") == *'NEEDED'*'libpronix_imprex.so.'* ]] ||
    fail "hello is not linked with the shared libraries"
  # The libraries' start-up runs at load time, before hello's build unit
  # installs its record: -v must show hello's version, not an empty one.
  check_hello "$work/shared"

  # Install folders given absolute, the library folder outside the prefix:
  # the programs still find the libraries relative to themselves.
  abs="$work/shared-absolute"
  cmake "$tree" "-DCMAKE_INSTALL_PREFIX=$abs/prefix" \
    "-DCMAKE_INSTALL_LIBDIR=$abs/elsewhere/lib64" \
    "-DCMAKE_INSTALL_LIBEXECDIR=$abs/prefix/libexec" >/dev/null
  build "$tree"
  cmake --install "$tree" >/dev/null
  check_version "$abs/prefix/bin/pronix" "$pronix_version"
  run "$abs/prefix/libexec/pronix/imprex-gen" --package main --revision 0123abc \
    --changelog "$root/CHANGELOG.md" --output "$abs/build_imprex.cpp"
  [[ $rc -eq 0 && -s $abs/build_imprex.cpp ]] ||
    fail "the installed imprex-gen with absolute install folders: status $rc"
  # app calls every function of the headers: each of pronix's exported
  # symbols is one that app needs, or one that another of pronix's
  # libraries or programs does (an internal function, never declared in an
  # installed header).
  build_app "$work/app-shared" "$stage"
  check_app "$work/app-shared/app"
  # A constructor's base-object symbol (C2) counts as the complete one (C1).
  symbols() {
    nm -D "$@" | awk '{ print $NF }' | grep -E '^_ZNK?6(pronix|imprex)' |
      sed -E 's/C2E/C1E/' | sort -u
  }
  libs=("$stage"/lib*/libpronix*.so)
  # A program names a library's variable as a symbol of its own, which a
  # copy relocation fills: all of a program's symbols count.
  public=$(symbols "$work/app-shared/app")
  # A library's build unit, compiled as imprex_add_build_unit compiles
  # one, calls the Use that library units have.
  c++ -std=c++20 -DIMPREX_LIBRARY_UNIT "-I$stage/include" -c "$abs/build_imprex.cpp" \
    -o "$work/library_unit.o" || fail "a library's build unit does not compile"
  public+=$'\n'$(nm -u "$work/library_unit.o" | awk '{ print $NF }' |
    grep -E '^_ZNK?6(pronix|imprex)' || true)
  internal=$(symbols -u "${libs[@]}"; symbols "$stage/bin/pronix" "$stage"/libexec/pronix/*)
  for lib in "${libs[@]}"; do
    unused=$(comm -23 <(symbols --defined-only "$lib") <(sort -u <<<"$public"$'\n'"$internal"))
    [[ -z $unused ]] || fail "$lib exports what nothing calls: $(c++filt <<<"$unused")"
    echo "${lib##*/} exports: $(symbols --defined-only "$lib" | c++filt | sed 's/(.*//' | paste -sd' ')"
  done
  echo "internal, exported for pronix's own use: $(comm -23 <(sort -u <<<"$internal") <(sort -u <<<"$public") | c++filt | sed 's/(.*//' | paste -sd' ')"
fi

if want subdirectory; then
  # A parent that builds its own libraries shared: pronix's stay static,
  # inside hello's, so that hello's install is whole. Its strict warnings
  # stop the build at any of pronix's, unoptimised and optimised alike:
  # some warnings only come with the optimiser's analysis.
  for compiler in g++ clang++; do
    for type in Debug Release; do
      echo "== add_subdirectory, $compiler, $type"
      build_dir="$work/subdirectory-$compiler-$type"
      configure_hello "$build_dir" -DHELLO_PRONIX=subdirectory \
        "-DHELLO_PRONIX_SOURCE=$root" -DHELLO_PACKAGE=Off \
        "-DCMAKE_CXX_COMPILER=$compiler" -DBUILD_SHARED_LIBS=ON \
        "-DCMAKE_BUILD_TYPE=$type"
      build "$build_dir"
      check_hello "$build_dir"
      check_parent "$build_dir"
    done
  done
fi

if want fetch; then
  echo "== FetchContent from a local repository of the working tree"
  # A clone of HEAD would leave out what is not committed yet, which is
  # what a developer running this wants tested.
  origin="$work/origin"
  git init -q "$origin"
  export_tree "$origin"
  git -C "$origin" add -A
  git -C "$origin" -c user.name=test -c user.email=test@example.invalid \
    commit -q -m "working tree of $(git -C "$root" rev-parse HEAD)"
  head=$(git -C "$origin" rev-parse HEAD)
  configure_hello "$work/fetch" -DHELLO_PRONIX=fetch \
    "-DHELLO_PRONIX_GIT=file://$origin" "-DHELLO_PRONIX_TAG=$head" \
    -DHELLO_PACKAGE=n -DHELLO_TESTS=ON
  src="$work/fetch/_deps/pronix-src"
  [[ $(git -C "$src" rev-parse HEAD) == "$head" ]] ||
    fail "FetchContent did not check out $head"
  changed=$(cd "$root" && git ls-files --cached --others --exclude-standard |
    while IFS= read -r f; do
      [[ ! -e $f ]] || cmp -s "$f" "$src/$f" || echo "$f"
    done)
  [[ -z $changed ]] || fail "FetchContent did not take the working tree: $changed"
  build "$work/fetch"
  check_hello "$work/fetch"
  check_parent "$work/fetch" tests
  run ctest --test-dir "$work/fetch" --timeout 10
  [[ $rc -eq 0 ]] || fail "hello's own test: $out"
fi

if want export; then
  echo "== exported copy, without git"
  # Outside this checkout, so that no .git above it can be found.
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  export_tree "$copy/pronix"
  tree="$work/export"
  cmake -S "$copy/pronix" -B "$tree" "${generator[@]}" -DPRONIX_TESTS=OFF \
    >"$tree.configure.log" 2>&1 || { cat "$tree.configure.log"; fail "configure of $tree"; }
  ! grep -q 'CMake Warning' "$tree.configure.log" ||
    { cat "$tree.configure.log"; fail "the configure of an exported copy warned"; }
  cmake --build "$tree" --target pronix_command >"$tree.build.log" 2>&1 ||
    { cat "$tree.build.log"; fail "build of $tree"; }
  ! grep -q 'CMake Warning' "$tree.build.log" ||
    { cat "$tree.build.log"; fail "the build of an exported copy warned"; }
  fallback=$(sed -n 's/^IMPREX_REVISION:[A-Z]*=//p' "$tree/CMakeCache.txt")
  [[ -n $fallback ]] || fail "$tree: no IMPREX_REVISION in the cache"
  run "$tree/cmd/pronix/pronix" -vv
  [[ $rc -eq 0 && $out == "$pronix_version-$fallback" ]] ||
    fail "exported copy -vv: status $rc, output \"$out\", wanted \"$pronix_version-$fallback\""
  echo "pronix ($tree): $out"
fi

if want plain; then
  echo "== installed package, make and pkg-config"
  install_static
  build_app "$work/app-make" "$static_stage"
  check_app "$work/app-make/app"
fi

if want meson; then
  echo "== installed package, Meson"
  install_static
  build_app "$work/app-meson" "$static_stage" meson
  check_app "$work/app-meson/app"
fi

echo "examples/test.sh: the route $route passed"
