#!/usr/bin/env bash
# The CMake package of a staged install (install.staged's) as a consumer
# finds it: every component it names found and flagged, an unknown one
# refused by name, none of the consumer's variables changed, a program
# linked with pronix::pronix built at C++20 without asking for it; and the
# package found again where its dependencies' targets PkgConfig::re2 and
# PkgConfig::utf8proc exist already: its own second find_package in the
# same folder, or the consumer's own pkg_check_modules(... IMPORTED_TARGET).
#
# Usage: cmake_package_test.sh STAGE WORK_DIR CXX
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
stage=$1
work=$(fresh_dir "$2")
cxx=$3

# The components as the package lists them.
# Under lib, or lib/<multiarch> where the prefix is /usr.
config=$(find "$stage" -path '*/cmake/pronix/pronixConfig.cmake')
[[ -n $config ]] || fail "no pronixConfig.cmake under $stage"
components=$(sed -n 's/^set(_pronix_components \(.*\))$/\1/p' "$config")
[[ $(tr ';' '\n' <<<"$components" | sort | paste -sd' ') == "base changelog flag imprex imprex_gen pronix" ]] ||
  fail "the package's components: $components"

# An old minimum: a consumer whose policies let a cache variable replace a
# normal one of the same name.
mkdir -p "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.16)
project(consumer LANGUAGES CXX)
# Every variable the consumer can see, and its value, one per line.
function(snapshot file)
  get_cmake_property(names VARIABLES)
  set(text "")
  list(FILTER names EXCLUDE REGEX "^(ARG[A-Z0-9]*|file|names|text)$")
  foreach(name IN LISTS names)
    string(APPEND text "${name}=${${name}}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/${file}" "${text}")
endfunction()
set(re2_VERSION mine)
set(utf8proc_LIBRARIES mine)
set(utf8proc_FOUND mine)
snapshot(before.txt)
find_package(pronix CONFIG REQUIRED COMPONENTS ${COMPONENTS}
  OPTIONAL_COMPONENTS maybe)
snapshot(after.txt)
# Found again in the same folder, where its targets exist already.
find_package(pronix CONFIG REQUIRED COMPONENTS ${COMPONENTS})
foreach(component IN LISTS COMPONENTS)
  if(NOT pronix_${component}_FOUND)
    message(FATAL_ERROR "pronix_${component}_FOUND: ${pronix_${component}_FOUND}")
  endif()
endforeach()
if(NOT DEFINED pronix_maybe_FOUND OR pronix_maybe_FOUND)
  message(FATAL_ERROR "pronix_maybe_FOUND: ${pronix_maybe_FOUND}")
endif()
add_executable(words words.cpp)
target_link_libraries(words PRIVATE pronix::pronix)
END
cat >"$work/consumer/words.cpp" <<'END'
#include <pronix/pronix.hpp>
#include <cstdio>
int main() { std::puts(pronix::New().c_str()); }
END
cmake -S "$work/consumer" -B "$work/consumer/build" -G Ninja "-DCMAKE_CXX_COMPILER=$cxx" \
  "-DCMAKE_PREFIX_PATH=$stage" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  "-DCOMPONENTS=$components" >"$work/consumer.log" 2>&1 ||
  fail "configure of the consumer: $(cat "$work/consumer.log")"

# What changed: only the package's own names (IMPREX_REVISION is
# imprex_add_build_unit's setting), the values CMake's FindPkgConfig sets
# for itself and for the package's prefix, and PACKAGE_PREFIX_DIR, which
# every package configuration file sets.
for f in before after; do
  [[ -s $work/consumer/build/$f.txt ]] || fail "the consumer wrote no $f.txt"
done
changed=$(diff "$work/consumer/build/before.txt" "$work/consumer/build/after.txt" |
  sed -n 's/^> //p' |
  grep -vE '^(pronix_|_pronix_|IMPREX_REVISION=|__pkg_config_[a-z]+__pronix_|pkgcfg_lib__pronix_|PKG_CONFIG_|PkgConfig_|PACKAGE_PREFIX_DIR=)' || true)
[[ -z $changed ]] || fail "find_package(pronix) changed the consumer's variables:"$'\n'"$changed"

# C++20 comes from the package: the consumer asked for no standard.
cmake --build "$work/consumer/build" >"$work/build.log" 2>&1 ||
  fail "build of the consumer: $(cat "$work/build.log")"
"$work/consumer/build/words" >/dev/null || fail "words: status $?"

# A consumer that made the targets of pronix's dependencies itself, under
# the names pronix's exported targets link.
mkdir -p "$work/own"
cat >"$work/own/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.16)
project(own LANGUAGES NONE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(re2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(utf8proc REQUIRED IMPORTED_TARGET libutf8proc)
find_package(pronix CONFIG REQUIRED)
get_target_property(linked pronix::changelog INTERFACE_LINK_LIBRARIES)
file(WRITE "${CMAKE_BINARY_DIR}/linked.txt" "${linked}")
END
# A project of no language has no library architecture to search
# lib/<multiarch> by, where a /usr install puts the package: named.
cmake -S "$work/own" -B "$work/own/build" -G Ninja "-Dpronix_DIR=$(dirname "$config")" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/own.log" 2>&1 ||
  fail "configure of a consumer with its own PkgConfig::re2: $(cat "$work/own.log")"

# A component the package does not have, asked for: refused, named.
if cmake -S "$work/consumer" -B "$work/unknown" -G Ninja "-DCMAKE_CXX_COMPILER=$cxx" \
  "-DCMAKE_PREFIX_PATH=$stage" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  "-DCOMPONENTS=$components;nope" >"$work/unknown.log" 2>&1; then
  fail "a consumer asking for the component nope was configured"
fi
tr -s ' \n' ' ' <"$work/unknown.log" | grep -qF 'pronix has no component "nope"' ||
  fail "the consumer asking for nope failed otherwise: $(cat "$work/unknown.log")"
echo "CMake package of $stage: passed"
