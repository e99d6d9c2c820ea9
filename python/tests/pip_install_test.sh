#!/usr/bin/env bash
# Installs the module from a copy of the working tree, as README says, into
# a virtual environment of /usr/bin/python3 that sees the system's
# packages, with pip and Debian's packages alone (no index, no build
# isolation, none of this machine's pip settings), while a python3 that
# fails comes first on PATH. Checks what the environment then holds, that
# the tree holds nothing new that git would show, and runs the module's
# tests on the installed package.
# Usage: pip_install_test.sh SOURCE_DIR WORK_DIR CXX_WORDS COMMAND
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
src=$(cd "$1" && pwd)
work=$(fresh_dir "$2")
cxx_words=$3
command=$4
mkdir "$work/bin"

# The working tree's files, tracked or new but not ignored, in a
# repository of their own, so that what the install leaves shows.
tree=$work/pronix
"$src/testing/copy_tree.sh" "$src" "$tree"
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=test -c user.email=test@example.invalid commit -q -m tree

# shellcheck disable=SC2016  # expanded when the stand-in runs
printf '#!/bin/sh\necho "the python3 on PATH ran: $0 $*" >&2\nexit 1\n' >"$work/bin/python3"
chmod +x "$work/bin/python3"

/usr/bin/python3 -m venv --system-site-packages "$work/venv"
if ! (cd "$tree" && env -u PIP_FIND_LINKS PIP_CONFIG_FILE=/dev/null PATH="$work/bin:$PATH" \
  "$work/venv/bin/pip" install --no-index --no-build-isolation .) >"$work/pip.log" 2>&1; then
  tail -n 40 "$work/pip.log" >&2
  fail "pip install; its output is in $work/pip.log"
fi
! grep -q 'the python3 on PATH ran' "$work/pip.log" || fail "the install ran the python3 on PATH"
left=$(git -C "$tree" status --porcelain --untracked-files=all)
[ -z "$left" ] || fail "the install changed or left files that git does not ignore:"$'\n'"$left"

python=$work/venv/bin/python3
site=$("$python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')
# The package and its record, and nothing of the command or the C++
# libraries.
files=$(cd "$work/venv" && find . -newer "$work/venv/pyvenv.cfg" -type f ! -name '*.pyc' |
  sed 's|^\./||' | sort)
want="${site#"$work/venv/"}/pronix"
stray=$(grep -vE "^(${want}/(__init__\.py|__main__\.py|_pronix\.cpython-[^/]*\.so|_pronix\.pyi|py\.typed)|${want}-[^/]*\.dist-info/[^/]+)$" <<<"$files" || true)
[ -z "$stray" ] || fail "the environment holds more than the package:"$'\n'"$stray"
for f in __init__.py __main__.py _pronix.pyi py.typed; do
  cmp -s "$site/pronix/$f" "$src/python/pronix/$f" || fail "the installed $f is not python/pronix/$f"
done

# The version of the distribution is the module's, the one -v prints.
read -r module metadata < <(cd "$work" && "$python" -c '
import importlib.metadata, pronix
print(pronix.__version__, importlib.metadata.version("pronix"))')
[ "$module" = "$("$command" -v)" ] || fail "pronix.__version__ is $module, pronix -v $("$command" -v)"
[ "$metadata" = "$module" ] || fail "pip installed version $metadata of pronix $module"
echo "pip installed pronix $metadata into $site"

# README's commands after the install, where it puts them: in the checkout,
# whose C++ folder pronix/ the installed package comes before.
made=$(cd "$tree" && "$work/venv/bin/python" -m pronix 10 -p 6 -d 4 | wc -l)
[ "$made" = 10 ] || fail "venv/bin/python -m pronix 10 -p 6 -d 4 in the checkout wrote $made lines"
made=$(cd "$tree" && "$work/venv/bin/python" -m pronix 3 --phrase 64 | wc -l)
[ "$made" = 3 ] || fail "venv/bin/python -m pronix 3 --phrase 64 in the checkout wrote $made lines"

cd "$work"
PRONIX_PACKAGE_DIR=$site/pronix PRONIX_CXX_WORDS=$cxx_words PRONIX_COMMAND=$command \
  PYTHONDONTWRITEBYTECODE=1 PATH="$work/bin:$PATH" "$python" -m pytest -q "$src/python/tests"
