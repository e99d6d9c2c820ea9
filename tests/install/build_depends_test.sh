#!/usr/bin/env bash
# Checks that debian/control's Build-Depends hold all that the package
# build's tests need, on a machine that has far more installed: what a
# build in a clean root (sbuild, a buildd) would have is worked out from
# the packages installed here, and the package build's tests are run again
# with nothing else in sight.
#
# The clean root: the Essential packages, apt and build-essential, and
# debian/control's Build-Depends (as dpkg's own Dpkg::Deps reads them, for
# no build profile), with what each of them depends on, taking of each
# choice its first installed alternative, as apt would. Then, in the tree
# PACKAGE_TREE that dpkg-buildpackage -b built:
# - every file of the system that the package build read (the headers of
#   GoogleTest, pybind11 and Python, the libraries, the programs its tests
#   have compiled in) belongs to that root;
# - debian/rules' own test step runs again with a PATH that holds only the
#   programs of that root, and a Python that imports only its modules, as
#   a missing program or module fails or skips in the clean root.
# A full clean-root build takes many minutes on top of install.deb; this
# takes the time of the quick suite.
#
# Usage: build_depends_test.sh PACKAGE_TREE BUILD_LOG WORK_DIR
# BUILD_LOG is dpkg-buildpackage's output for PACKAGE_TREE.
set -euo pipefail
. "$(dirname "$0")/../../testing/script.sh"
tree=$(cd "$1" && pwd)
build_log=$2
work=$(fresh_dir "$3")
[ -f "$tree/build/deb/build.ninja" ] || fail "no package build in $tree/build/deb"

# The clean root's packages, one a line.
perl -MDpkg::Control::Info -MDpkg::Deps -MDpkg::Arch=get_host_arch -e '
  use strict;
  my ($control) = @ARGV;
  my (%installed, %provider, @queue, %in);
  open(my $q, "-|", "dpkg-query", "-W", "-f",
    "\${Package}\t\${db:Status-Abbrev}\t\${Essential}\t\${Provides}\t\${Pre-Depends}, \${Depends}\n")
    or die "dpkg-query: $!";
  while (<$q>) {
    chomp;
    my ($p, $status, $essential, $provides, $depends) = split /\t/;
    next unless $status =~ /^.i/;
    $installed{$p} = $depends;
    push @queue, $p if $essential eq "yes";
    for my $v (split /\s*,\s*/, $provides) {
      $v =~ s/[\s(:].*//;
      push @{$provider{$v}}, $p if length $v;
    }
  }
  my $source = Dpkg::Control::Info->new($control)->get_source();
  my $build_depends = deps_parse($source->{"Build-Depends"}, build_dep => 1,
    reduce_restrictions => 1, host_arch => get_host_arch(), build_profiles => [])
    or die "debian/control: Build-Depends do not parse\n";
  # The installed package that gives a name: itself, or its first provider.
  sub given { my $n = shift; return exists $installed{$n} ? $n : ($provider{$n} // [])->[0] }
  my @missing;
  # Adds what a dependency brings: of a choice, the first alternative
  # installed here.
  sub bring {
    my ($dep, $what) = @_;
    for my $and ($dep->isa("Dpkg::Deps::AND") ? $dep->get_deps() : ($dep)) {
      my @alternatives = $and->isa("Dpkg::Deps::OR") ? $and->get_deps() : ($and);
      my ($p) = grep { defined } map { given($_->{package}) } @alternatives;
      if (defined $p) { push @queue, $p } else { push @missing, "$and ($what)" }
    }
  }
  push @queue, "apt", "build-essential";
  bring($build_depends, "Build-Depends");
  while (defined(my $p = shift @queue)) {
    next if $in{$p}++;
    my $depends = $installed{$p} // "";
    $depends =~ s/^\s*,\s*|\s*,\s*$//g;
    bring(deps_parse($depends, reduce_arch => 1, host_arch => get_host_arch()), $p) if length $depends;
  }
  die "not installed here: " . join(", ", @missing) . "\n" if @missing;
  print "$_\n" for sort keys %in;
' "$tree/debian/control" >"$work/root-packages" || fail "the clean root's packages"
echo "build_depends: a clean root would hold $(wc -l <"$work/root-packages") of the $(dpkg-query -W | wc -l) packages installed here"

# The files of those packages, each under its merged-/usr name too, as
# dpkg may know /bin/zsh where it is /usr/bin/zsh.
while read -r p; do
  for list in /var/lib/dpkg/info/"$p".list /var/lib/dpkg/info/"$p":*.list; do
    [ ! -f "$list" ] || cat "$list"
  done
done <"$work/root-packages" | sed -E 'p; s#^/(bin|sbin|lib[^/]*)/#/usr/\1/#' | sort -u >"$work/root-files"
# Prints those of the paths on standard input (one a line) that are not the
# clean root's files, by their name or by where they lead.
outside_root() {
  /usr/bin/python3 -c '
import os, re, sys
usr = lambda p: re.sub(r"^/(bin|sbin|lib[^/]*)/", r"/usr/\1/", p)
root = set(open(sys.argv[1]).read().split("\n"))
for path in sys.stdin.read().split("\n"):
    if path and os.path.exists(path) and usr(path) not in root and usr(os.path.realpath(path)) not in root:
        print(path)
' "$work/root-files"
}

# What the package build read of the system: every header its compiles
# included (ninja's record of them), the libraries its links named, and
# the programs its tests have compiled in (such as the shells of the
# completions' tests, which skip without one).
build=$tree/build/deb
{
  ninja -C "$build" -t deps | sed -n 's|^ *\(/usr/[^ ]*\)$|\1|p'
  ninja -C "$build" -t commands | tr ' ' '\n' | grep -E '^/usr/lib/.*\.(a|so)(\.[0-9.]+)?$' || true
  grep -oE -- '-D[A-Z0-9_]+=[^ ]*/usr/[^ ]*' "$build/compile_commands.json" |
    sed -E 's|^[^/]*(/usr/[^\\"]*).*|\1|'
} | sort -u >"$work/read"
n=$(wc -l <"$work/read")
((n > 0)) || fail "the package build in $build read nothing of the system, as ninja tells"
outside_root <"$work/read" >"$work/outside"
if [ -s "$work/outside" ]; then
  while read -r f; do
    owner=$({ dpkg-query -S "$f" || dpkg-query -S "${f#/usr}"; } 2>/dev/null | sed 's/:.*//') || owner="no package"
    echo "  $f ($owner)"
  done <"$work/outside" >&2
  fail "the package build read the files above, which debian/control's Build-Depends do not bring"
fi
echo "build_depends: the $n files of the system that the package build read are the clean root's"

# The clean root's programs, under the names they have on PATH: those of
# its packages, and the links (such as the alternatives' c++) that lead to
# one of them.
mkdir -p "$work/bin"
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ ! -d "$dir" ] || find "$dir" -maxdepth 1 ! -type d -perm -u+x -print
done >"$work/path-programs"
outside_root <"$work/path-programs" >"$work/path-outside"
grep -vxFf "$work/path-outside" "$work/path-programs" | while read -r f; do
  [ -e "$work/bin/${f##*/}" ] || ln -s "$f" "$work/bin/${f##*/}"
done
# The clean root's Python modules: an import of any other module that
# Debian's Python would find fails, as a missing one does. Python reads
# usercustomize from PYTHONUSERBASE at start, which no test sets.
python_base=$work/python
site=$python_base/lib/python$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')/site-packages
mkdir -p "$site"
grep -E '^/usr/(local/)?lib/python3' "$work/root-files" >"$work/root-python-files" || true
cat >"$site/usercustomize.py" <<END
import importlib.machinery
import sys

with open("$work/root-python-files") as f:
    _root = frozenset(f.read().split("\n"))


class _CleanRoot:
    """Finds no module of the system's Python that the clean root lacks."""

    @staticmethod
    def find_spec(name, path=None, target=None):
        found = importlib.machinery.PathFinder.find_spec(name, path, target)
        origin = getattr(found, "origin", None) or ""
        if origin.startswith(("/usr/lib/python3", "/usr/local/lib/python3")) and origin not in _root:
            raise ModuleNotFoundError("No module named %r (build_depends: not in Build-Depends)" % name, name=name)
        return None


sys.meta_path.insert(0, _CleanRoot())
END
[ "$(PYTHONUSERBASE=$python_base /usr/bin/python3 -c 'import sys; print("usercustomize" in sys.modules)')" = True ] ||
  fail "Python does not read $site/usercustomize.py"

# debian/rules' test step, as the package build ran it, with only that.
echo "build_depends: debian/rules' tests with the clean root's $(find "$work/bin" -mindepth 1 | wc -l) programs"
if ! (cd "$tree" && env -u MAKEFLAGS -u MAKELEVEL PATH="$work/bin" PYTHONUSERBASE="$python_base" \
  DEB_BUILD_OPTIONS="parallel=$(nproc)" make -f debian/rules override_dh_auto_test) >"$work/test.log" 2>&1; then
  tail -n 40 "$work/test.log" >&2
  fail "the package build's tests with what Build-Depends bring fail (its output is in $work/test.log)"
fi
# A test whose tool is missing skips: none skips but those that skipped in
# the package build itself.
skipped() { sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1" | sort -u; }
more=$(comm -13 <(skipped "$build_log") <(skipped "$work/test.log"))
[ -z "$more" ] || fail "with what Build-Depends bring, these tests skip, which the package build ran:"$'\n'"$more"
grep -E 'tests passed' "$work/test.log"
